# Sourced by installer/make-msi.sh, tools/release.sh and the package's
# tests: where the project and its releases are found, for "Apps &
# features" and the package managers' manifests. The project has no public
# address yet: this placeholder is the one place it is written, and a
# release sets the real one here (or in DRAVELLO_PROJECT_URL).
dravello_project_url="${DRAVELLO_PROJECT_URL:-https://dravello.example.org/}"
# A release's files are under releases/VERSION/ there.
dravello_download_url="${DRAVELLO_DOWNLOAD_URL:-${dravello_project_url%/}/releases}"
