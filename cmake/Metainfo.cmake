# The AppStream metainfo from data/velix.metainfo.xml.in, for the web site
# the build names. Included by data/CMakeLists.txt, or run as a script
# (cmake -DTEMPLATE=... -DOUTPUT_DIR=... -DHOST=... [-DHOMEPAGE_URL=...]
# [-DSCREENSHOT_URL=...] -DPROJECT_VERSION=... -DVELIX_RELEASE_DATE=...
# -P cmake/Metainfo.cmake) to check the metainfo of another site.
#
# The component id is the site's host turned round, as AppStream ids are
# (www.example.org and velix.example.org give org.example.velix). The home
# page is https://<host>/ and the screenshot the README's picture published
# there as screenshot.png, unless set otherwise. A build that names no site
# (the default host under the reserved .invalid domain) claims no home page
# and no screenshot, and its id lies under example.org, the domain reserved
# for examples: it names nobody's site.

# Whether HOST names a site: not under the reserved .invalid domain.
function(velix_real_host host out)
  string(REGEX REPLACE ":.*$" "" name "${host}")
  string(TOLOWER "${name}" name)
  string(REGEX REPLACE "\\.+$" "" name "${name}")
  if(name STREQUAL "" OR name STREQUAL "invalid" OR name MATCHES "\\.invalid$")
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Writes <id>.metainfo.xml into output_dir; sets out_file to its path.
function(velix_write_metainfo template output_dir host homepage screenshot out_file)
  velix_real_host("${host}" real)
  set(VELIX_METAINFO_SITE "")
  if(real)
    string(REGEX REPLACE ":.*$" "" name "${host}")
    string(TOLOWER "${name}" name)
    string(REGEX REPLACE "\\.+$" "" name "${name}")
    string(REGEX REPLACE "^www\\." "" name "${name}")
    string(REPLACE "." ";" labels "${name}")
    list(REVERSE labels)
    list(GET labels -1 last)
    if(NOT last STREQUAL "velix")
      list(APPEND labels velix)
    endif()
    list(JOIN labels "." id)
    if(homepage STREQUAL "")
      set(homepage "https://${host}/")
    endif()
    if(screenshot STREQUAL "")
      set(screenshot "${homepage}screenshot.png")
    endif()
  else()
    set(id "org.example.velix")
  endif()
  if(NOT homepage STREQUAL "")
    string(APPEND VELIX_METAINFO_SITE "  <url type=\"homepage\">${homepage}</url>\n")
  endif()
  if(NOT screenshot STREQUAL "")
    string(APPEND VELIX_METAINFO_SITE
      "  <screenshots>\n"
      "    <screenshot type=\"default\">\n"
      "      <caption>A line of the dictionary at the bottom right, the tray menu open</caption>\n"
      "      <caption xml:lang=\"ru\">Строка словаря в правом нижнем углу экрана, открыто меню значка</caption>\n"
      "      <image type=\"source\" width=\"1366\" height=\"768\">${screenshot}</image>\n"
      "    </screenshot>\n"
      "  </screenshots>\n")
  endif()
  set(VELIX_METAINFO_ID "${id}")
  configure_file("${template}" "${output_dir}/${id}.metainfo.xml" @ONLY)
  set(${out_file} "${output_dir}/${id}.metainfo.xml" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED HOMEPAGE_URL)
    set(HOMEPAGE_URL "")
  endif()
  if(NOT DEFINED SCREENSHOT_URL)
    set(SCREENSHOT_URL "")
  endif()
  velix_write_metainfo("${TEMPLATE}" "${OUTPUT_DIR}" "${HOST}" "${HOMEPAGE_URL}" "${SCREENSHOT_URL}"
                       written)
  message("${written}")
endif()
