# Sourced by installer/make-msi.sh and tools/release.sh: where the project
# and its releases are found, for "Apps & features" and the package
# managers' manifests. A release sets the real addresses here.
dravello_project_url="${DRAVELLO_PROJECT_URL:-https://dravello.example.org/}"
dravello_download_url="${DRAVELLO_DOWNLOAD_URL:-https://dravello.example.org/releases}"
