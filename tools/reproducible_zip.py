"""Usage: python3 tools/reproducible_zip.py FOLDER NAME OUTPUT COMMIT_TIME

Writes OUTPUT, a zip holding one folder NAME/ with every file under FOLDER,
so that the same files give the same bytes wherever and whenever it runs:
entries in sorted order, fixed permissions (755 for the folder, 644 for the
files), every date the commit's time in UTC, each file deflated at level 9.
The zip is written beside OUTPUT first and then put in its place.
"""
import os
import sys
import time
import zipfile

folder, name, output, commit_time = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
# Zip dates are local times from 1980 on, in steps of two seconds; the
# commit's time is taken in UTC so the time zone of the build does not count.
date = time.gmtime(max(commit_time, 315532800))[:6]
date = date[:5] + (date[5] - date[5] % 2,)


def entry(path, mode):
    info = zipfile.ZipInfo(path, date)
    info.create_system = 3  # the permissions below are Unix ones
    info.external_attr = mode << 16
    return info


files = []
for parent, subfolders, names in os.walk(folder):
    subfolders.sort()
    for file in names:
        files.append(os.path.relpath(os.path.join(parent, file), folder).replace(os.sep, "/"))
with zipfile.ZipFile(output + ".part", "w") as archive:
    archive.writestr(entry(name + "/", 0o40755), b"")
    for file in sorted(files):
        info = entry(name + "/" + file, 0o100644)
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(folder, file), "rb") as f:
            archive.writestr(info, f.read(), compresslevel=9)
os.replace(output + ".part", output)
