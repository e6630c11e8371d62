# Sourced by installer/make-msi.sh, tools/release.sh and the package's
# tests: where the project and its releases are found, for "Apps &
# features" and the package managers' manifests. The project's address is
# the one of the top CMakeLists.txt (project(... HOMEPAGE_URL ...)), which
# the viewer's metainfo takes too; DRAVELLO_PROJECT_URL overrides it.
dravello_links_top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dravello_project_url="${DRAVELLO_PROJECT_URL:-$(sed -n 's/^project(Dravello .*HOMEPAGE_URL "\([^"]*\)".*/\1/p' "$dravello_links_top/CMakeLists.txt")}"
[ -n "$dravello_project_url" ] || { echo "no HOMEPAGE_URL in CMakeLists.txt" >&2; return 1; }
# A release's files are under releases/VERSION/ there.
dravello_download_url="${DRAVELLO_DOWNLOAD_URL:-${dravello_project_url%/}/releases}"
