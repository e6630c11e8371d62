"""Writes the package managers' manifests of a release's Windows package,
made of the package itself (its SHA-256, product code, upgrade code,
publisher and version, read with msiinfo) and the project's addresses:

    manifests.py OUTPUT_FOLDER PACKAGE.msi PROJECT_URL DOWNLOAD_URL

OUTPUT_FOLDER/winget/ gets winget's four files (the version, the installer,
the default locale en-US and the ja-JP locale), OUTPUT_FOLDER/scoop/ Scoop's
dravello.json. The package is fetched from DOWNLOAD_URL/VERSION/NAME.

winget runs the package itself: per user by default (no administrator), for
all users (machine scope) with ALLUSERS=1, silently with /qn. Scoop installs
for the current user alone; its manifest runs the same package per user
with the install folder on PATH (ADD_TO_PATH=1, so that dravello is found at
a prompt), and removes it by its product code. The package is downloaded
under a name ending in ".msi_", which Scoop does not unpack as it unpacks an
".msi".

Every scalar is written as a JSON string, which YAML reads as a string as
it is ("3.10" stays 3.10, not the number 3.1). The same package gives the
same bytes.
"""
import hashlib
import json
import os
import subprocess
import sys

IDENTIFIER = "Larkmoor.Dravello"
MANIFEST_VERSION = "1.6.0"

SHORT_EN = "P/ECE pictures in Explorer, WIC programs and Susie viewers"
SHORT_JA = "P/ECE の画像を Explorer・WIC 対応プログラム・Susie 互換ビューアで表示"
DESCRIPTION_EN = (
    "Explorer thumbnails and a WIC decoder of the P/ECE handheld's pictures (PGD, PID, PSP) and packs "
    "(FPK, PAR, PVA), the command-line converter dravello and the Susie plug-ins (in the install "
    "folder, with a Start-menu shortcut to them).")
DESCRIPTION_JA = (
    "携帯ゲーム機 P/ECE の画像（PGD・PID・PSP）とパック（FPK・PAR・PVA）を Explorer で縮小版表示し、"
    "WIC を使うプログラムで開けるようにします。コマンドライン変換ツール dravello と Susie 用プラグイン"
    "（インストール先のフォルダ、スタートメニューにショートカット）も入ります。")
TAGS = ["pece", "pgd", "thumbnails", "wic", "susie"]


def msi_properties(package):
    listed = subprocess.run(["msiinfo", "export", package, "Property"], check=True, capture_output=True,
                            text=True).stdout
    properties = {}
    for line in listed.splitlines()[3:]:
        name, _, value = line.partition("\t")
        properties[name] = value
    return properties


def yaml_text(schema, fields):
    lines = ["# yaml-language-server: $schema=https://aka.ms/winget-manifest.%s.%s.schema.json" %
             (schema, MANIFEST_VERSION)]

    def write(value, indent):
        pad = "  " * indent
        for key, item in value.items():
            if isinstance(item, dict):
                lines.append("%s%s:" % (pad, key))
                write(item, indent + 1)
            elif isinstance(item, list) and item and isinstance(item[0], dict):
                lines.append("%s%s:" % (pad, key))
                for entry in item:
                    first = True
                    for entry_key, entry_value in entry.items():
                        prefix = pad + ("- " if first else "  ")
                        first = False
                        if isinstance(entry_value, dict):
                            lines.append("%s%s:" % (prefix, entry_key))
                            write(entry_value, indent + 2)
                        else:
                            lines.append("%s%s: %s" % (prefix, entry_key, scalar(entry_value)))
            elif isinstance(item, list):
                lines.append("%s%s:" % (pad, key))
                lines.extend("%s- %s" % (pad, scalar(entry)) for entry in item)
            else:
                lines.append("%s%s: %s" % (pad, key, scalar(item)))

    write(fields, 0)
    return "\n".join(lines) + "\n"


def scalar(value):
    return json.dumps(value, ensure_ascii=False)


def main():
    output, package, project_url, download_url = sys.argv[1:5]
    properties = msi_properties(package)
    version = properties["ProductVersion"]
    product_code = properties["ProductCode"]
    with open(package, "rb") as file:
        sha256 = hashlib.sha256(file.read()).hexdigest().upper()
    name = os.path.basename(package)
    url = "%s/%s/%s" % (download_url.rstrip("/"), version, name)
    publisher = properties["Manufacturer"]
    common = {"PackageIdentifier": IDENTIFIER, "PackageVersion": version}
    entry = {"DisplayName": properties["ProductName"], "Publisher": publisher, "DisplayVersion": version,
             "ProductCode": product_code, "UpgradeCode": properties["UpgradeCode"]}
    switches = {"Silent": "/qn", "SilentWithProgress": "/qb"}
    # An installer's own switches stand for the package's: all of them.
    machine_switches = dict(switches, Custom="ALLUSERS=1")
    installer = dict(common)
    installer.update({
        "InstallerType": "msi",
        "InstallModes": ["interactive", "silent", "silentWithProgress"],
        "InstallerSwitches": switches,
        "UpgradeBehavior": "install",
        "ProductCode": product_code,
        "AppsAndFeaturesEntries": [entry],
        "Installers": [
            {"Architecture": "x64", "Scope": "user", "InstallerUrl": url, "InstallerSha256": sha256},
            {"Architecture": "x64", "Scope": "machine", "InstallerUrl": url, "InstallerSha256": sha256,
             "ElevationRequirement": "elevationRequired", "InstallerSwitches": machine_switches},
        ],
        "ManifestType": "installer",
        "ManifestVersion": MANIFEST_VERSION,
    })
    def locale(name, short, description, manifest_type):
        fields = dict(common)
        fields.update({
            "PackageLocale": name, "Publisher": publisher, "PublisherUrl": project_url,
            "PackageName": properties["ProductName"], "PackageUrl": project_url, "License": "MIT",
            "ShortDescription": short, "Description": description,
            "Tags": TAGS, "ManifestType": manifest_type, "ManifestVersion": MANIFEST_VERSION,
        })
        return fields

    locale_en = locale("en-US", SHORT_EN, DESCRIPTION_EN, "defaultLocale")
    locale_ja = locale("ja-JP", SHORT_JA, DESCRIPTION_JA, "locale")
    version_fields = dict(common)
    version_fields.update({"DefaultLocale": "en-US", "ManifestType": "version",
                           "ManifestVersion": MANIFEST_VERSION})
    downloaded = name + "_"
    scoop = {
        "version": version,
        "description": SHORT_EN,
        "homepage": project_url,
        "license": "MIT",
        "url": "%s#/%s" % (url, downloaded),
        "hash": sha256.lower(),
        "installer": {"script": [
            "$status = (Start-Process msiexec.exe -Wait -PassThru -ArgumentList "
            "@('/i', \"`\"$dir\\%s`\"\", '/qn', 'ADD_TO_PATH=1')).ExitCode" % downloaded,
            "if ($status -ne 0) { throw \"msiexec ended with $status\" }",
        ]},
        "uninstaller": {"script": [
            "$status = (Start-Process msiexec.exe -Wait -PassThru -ArgumentList "
            "@('/x', '%s', '/qn')).ExitCode" % product_code,
            "if ($status -ne 0 -and $status -ne 1605) { throw \"msiexec ended with $status\" }",
        ]},
        "notes": "Explorer thumbnails and the WIC decoder are registered for the current user; "
                 "the Susie plug-ins are in %LOCALAPPDATA%\\Programs\\Dravello\\Susie plug-ins.",
    }

    winget = os.path.join(output, "winget")
    os.makedirs(winget, exist_ok=True)
    files = {
        IDENTIFIER + ".yaml": yaml_text("version", version_fields),
        IDENTIFIER + ".installer.yaml": yaml_text("installer", installer),
        IDENTIFIER + ".locale.en-US.yaml": yaml_text("defaultLocale", locale_en),
        IDENTIFIER + ".locale.ja-JP.yaml": yaml_text("locale", locale_ja),
    }
    for file_name, text in files.items():
        with open(os.path.join(winget, file_name), "w", encoding="utf-8", newline="\n") as file:
            file.write(text)
    os.makedirs(os.path.join(output, "scoop"), exist_ok=True)
    with open(os.path.join(output, "scoop", "dravello.json"), "w", encoding="utf-8", newline="\n") as file:
        file.write(json.dumps(scoop, ensure_ascii=False, indent=4) + "\n")


if __name__ == "__main__":
    main()
