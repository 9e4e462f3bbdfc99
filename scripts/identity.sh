# The launcher's version, the version the update tests build as its next one, bundle id and
# WebView2 download page, read from CMakeLists.txt, the one place that defines them. Sourced by
# the Makefile, the packaging scripts and their tests, which set $root first.
tarnwick_version=$(sed -n 's/^project(tarnwick VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
tarnwick_next_version=$(sed -n 's/^set(TARNWICK_NEXT_VERSION "\(.*\)")$/\1/p' "$root/CMakeLists.txt")
tarnwick_app_id=$(sed -n 's/^set(TARNWICK_APP_ID "\(.*\)")$/\1/p' "$root/CMakeLists.txt")
tarnwick_webview2_page=$(sed -n 's/^set(TARNWICK_WEBVIEW2_DOWNLOAD_PAGE "\(.*\)")$/\1/p' "$root/CMakeLists.txt")
