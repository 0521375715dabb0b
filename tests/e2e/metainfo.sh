#!/usr/bin/env bash
# The AppStream metainfo as a distribution checks it: appstreamcli's pedantic
# validation without a single remark, for this build and for builds that name
# a web site, whose metainfo then names its home page and the README's picture
# as the screenshot (https addresses) and takes its id from the site's host.
set -euo pipefail
metainfo=$1 source=$2 work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v appstreamcli >/dev/null || fail "appstreamcli is not installed"
rm -rf "$work"; mkdir -p "$work"

validate() {
  local out
  out=$(appstreamcli validate --pedantic --no-net "$1" 2>&1) || { echo "$out"; fail "$1 is not valid"; }
  echo "$out"
  ! grep -q '^[EWIP]: ' <<<"$out" || fail "$(basename "$1") has remarks"
}

echo "== this build: $(basename "$metainfo")"
validate "$metainfo"

while IFS='|' read -r host homepage screenshot id want_homepage want_screenshot; do
  echo "== a build for $host"
  file=$(cmake -DTEMPLATE="$source/data/velix.metainfo.xml.in" -DOUTPUT_DIR="$work/$host" \
           -DHOST="$host" -DHOMEPAGE_URL="$homepage" -DSCREENSHOT_URL="$screenshot" \
           -DPROJECT_VERSION=1.7.5 -DVELIX_RELEASE_DATE=2026-12-17 -P "$source/cmake/Metainfo.cmake" 2>&1)
  [ "$file" = "$work/$host/$id.metainfo.xml" ] || fail "$host: wrote '$file', not $id.metainfo.xml"
  validate "$file"
  grep -qF "<id>$id</id>" "$file" || fail "$host: the id is not $id"
  grep -qF "<url type=\"homepage\">$want_homepage</url>" "$file" || fail "$host: no home page $want_homepage"
  grep -qF ">$want_screenshot</image>" "$file" || fail "$host: no screenshot $want_screenshot"
done <<LIST
www.example.org|||org.example.velix|https://www.example.org/|https://www.example.org/screenshot.png
velix.example.net:8080|||net.example.velix|https://velix.example.net:8080/|https://velix.example.net:8080/screenshot.png
example.com|https://velix.example.com/|https://cdn.example.com/velix.png|com.example.velix|https://velix.example.com/|https://cdn.example.com/velix.png
LIST
echo "PASS"
