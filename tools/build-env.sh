# Sourced by the build and test scripts: the Debian packages each kind of
# build needs, and the two Windows builds, written once.

# The converter alone, as the README builds it; the native build adds the
# unit tests' and the benchmarks' libraries, and scdoc for the man page.
converter_packages=(cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev libdeflate-dev)
native_packages=("${converter_packages[@]}" googletest libgtest-dev libbenchmark-dev scdoc)
# The Debian packages (debian/control's Build-Depends, with what
# dpkg-buildpackage itself needs: dpkg-dev, and build-essential, which its
# check of the build dependencies always asks for) and the desktop stage's
# clients: GIO and xdg-mime for the file types, GdkPixbuf through Python,
# GNOME's thumbnail factory with its sandbox, lintian; for the viewer
# (GTK 4 and libadwaita, its icon rendered with rsvg-convert, its catalogue
# with msgfmt) windows under Xvfb with a D-Bus session, read through AT-SPI
# and ImageMagick's screenshots and driven by xdotool, the clipboard read
# with xclip, and the desktop entry's and metainfo's validators.
deb_packages=("${converter_packages[@]}" build-essential debhelper dpkg-dev libgdk-pixbuf-2.0-dev qtbase5-dev
  qt6-base-dev libgtk-4-dev libadwaita-1-dev libglib2.0-bin librsvg2-bin gettext scdoc)
desktop_client_packages=(libglib2.0-bin xdg-utils shared-mime-info python3 python3-gi gir1.2-gdkpixbuf-2.0
  gir1.2-gnomedesktop-3.0 bubblewrap lintian man-db xvfb xauth dbus at-spi2-core gir1.2-atspi-2.0
  xdotool xclip imagemagick desktop-file-utils appstream)
# The desktop parts built and tested in the build tree (the native stage):
# their hosts' headers, GdkPixbuf through Python, the MIME database's tool.
desktop_tree_packages=(libgdk-pixbuf-2.0-dev qtbase5-dev qt6-base-dev python3 python3-gi gir1.2-gdkpixbuf-2.0
  shared-mime-info)
# The GIMP plug-in's headers (debian/control takes either): GIMP 3's where
# Debian has GIMP 3 (Debian 13 on), else GIMP 2.10's.
case "$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}")" in
  10 | 11 | 12) gimp_dev_package=libgimp2.0-dev ;;
  *) gimp_dev_package=libgimp-3.0-dev ;;
esac
deb_packages+=("$gimp_dev_package" gettext)
# The GIMP stage: GIMP 2.10 and its headers on this Debian 12, Pillow for
# comparing pixels, Xvfb and xdotool for the export dialog, debootstrap for
# the Debian 13 root; in that root GIMP 3, what builds the plug-in for it, a
# Japanese locale, Xvfb and xdotool.
gimp_packages=("${converter_packages[@]}" gimp libgimp2.0-dev gettext python3 python3-pil xvfb xauth xdotool
  debootstrap)
gimp3_root_packages=(gimp libgimp-3.0-dev cmake ninja-build g++ pkg-config gettext zlib1g-dev libpng-dev locales
  xvfb xauth xdotool)
# The Windows builds: MinGW-w64 for both targets (the posix thread variant,
# for the cross-built GoogleTest's std::mutex) and zlib to link in.
windows_packages=(cmake ninja-build g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  googletest)
# The Windows package (installer/make-msi.sh): wixl and msibuild (msitools),
# faketime for wixl's clock, rsvg-convert for the icon, a native compiler
# for the registry entries; python3-yaml for the release stage's reading of
# the package managers' manifests.
installer_packages=(wixl msitools faketime librsvg2-bin python3 g++)
manifest_check_packages=(python3-yaml)

# The two Windows builds as NAME:TOOLCHAIN: the 32-bit .spi plug-ins in
# build/win32, the 64-bit .sph ones in build/win64 (cmake/TOOLCHAIN.cmake).
windows_builds=(win32:mingw-i686 win64:mingw-x86_64)

# configure_windows_build FOLDER TOOLCHAIN [CMAKE ARGUMENT...]: the build
# folder FOLDER for one Windows target, configured quietly. The converter,
# dravello.exe, links libpng and libdeflate, which Debian builds for Linux
# only: they are built for the target first (tools/mingw-libraries.sh, kept
# under build/).
configure_windows_build() {
  local folder="$1" toolchain="$2"
  shift 2
  bash tools/mingw-libraries.sh "${toolchain#mingw-}" >/dev/null || return 1
  mkdir -p "$folder"
  cmake -S . -B "$folder" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/$toolchain.cmake" "$@" >/dev/null
}
