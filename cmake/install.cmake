# Installing Mirl like any desktop app: the executable, the window module it opens, the desktop
# entry and the icon in the XDG places; and the Debian package that carries the same files.
if(NOT MIRL_WITH_SHELL)
  return()
endif()

find_program(MIRL_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(MIRL_GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

set(mirl_packaging_dir "${CMAKE_SOURCE_DIR}/packaging")
set(mirl_packaging_out "${CMAKE_BINARY_DIR}/packaging")
set(mirl_app_id "com.mirl.desktop")
# The executable finds the module at this path relative to its own folder, compiled in, so the
# two folders are fixed here rather than taken from GNUInstallDirs, whose library folder depends
# on the prefix that is only chosen at install time. On Debian the private folder sits under the
# platform's own library folder, as its policy prefers, which also keeps the package free of
# ldconfig calls that a module nobody links against does not need.
set(mirl_bin_dir "bin")
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(mirl_module_dir "lib/${CMAKE_LIBRARY_ARCHITECTURE}/mirl")
else()
  set(mirl_module_dir "lib/mirl")
endif()
file(RELATIVE_PATH mirl_module_from_bin "/${mirl_bin_dir}" "/${mirl_module_dir}")
list(GET mirl_installed_targets 0 mirl_installed_executable)
list(GET mirl_installed_targets 1 mirl_installed_module)
target_compile_definitions(${mirl_installed_executable}
                           PRIVATE MIRL_INSTALLED_MODULE_FOLDER="${mirl_module_from_bin}")
set(mirl_icon_dir "share/icons/hicolor")
set(mirl_doc_dir "share/doc/mirl")
set(MIRL_PACKAGE_MAINTAINER "Mirl developers <developers@mirl.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

# Every folder an install makes gets these rights whatever the installing user's umask, so no
# folder that holds the app's code can ever be writable by others.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The AppStream metainfo carries the one version, and as its release date the day that version
# was set (the last commit of web/package.json), so building again never changes it.
execute_process(
  COMMAND git log -1 --format=%cs -- web/package.json
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  OUTPUT_VARIABLE MIRL_RELEASE_DATE
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET)
if(NOT MIRL_RELEASE_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  # Outside a git checkout: the build's day, or SOURCE_DATE_EPOCH's for a reproducible build.
  string(TIMESTAMP MIRL_RELEASE_DATE "%Y-%m-%d" UTC)
endif()
set(mirl_metainfo "${mirl_packaging_out}/${mirl_app_id}.metainfo.xml")
configure_file("${mirl_packaging_dir}/${mirl_app_id}.metainfo.xml.in" "${mirl_metainfo}" @ONLY)

# Debian's changelog of this one version, compressed the way Debian expects (gzip -9, no name or
# time in the header, so the same version always makes the same file).
find_program(MIRL_GZIP gzip REQUIRED)
execute_process(COMMAND date -u -R -d "${MIRL_RELEASE_DATE}" OUTPUT_VARIABLE mirl_changelog_time
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(mirl_changelog_text "${mirl_packaging_out}/changelog")
set(mirl_changelog "${mirl_packaging_out}/changelog.gz")
file(WRITE "${mirl_changelog_text}.in" "mirl (${PROJECT_VERSION}) unstable; urgency=medium

  * Mirl ${PROJECT_VERSION}.

 -- ${MIRL_PACKAGE_MAINTAINER}  ${mirl_changelog_time}
")
configure_file("${mirl_changelog_text}.in" "${mirl_changelog_text}" COPYONLY)
add_custom_command(
  OUTPUT "${mirl_changelog}"
  COMMAND "${MIRL_GZIP}" -9 -n -c "${mirl_changelog_text}" > "${mirl_changelog}"
  DEPENDS "${mirl_changelog_text}"
  COMMENT "Compressing the Debian changelog")
add_custom_target(mirl_changelog ALL DEPENDS "${mirl_changelog}")

# The PNG is rendered from the scalable icon, so the two never drift apart.
set(mirl_icon_svg "${mirl_packaging_dir}/${mirl_app_id}.svg")
set(mirl_icon_png "${mirl_packaging_out}/${mirl_app_id}.png")
add_custom_command(
  OUTPUT "${mirl_icon_png}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${mirl_packaging_out}"
  COMMAND "${MIRL_RSVG_CONVERT}" --width 256 --height 256 --format png
          --output "${mirl_icon_png}" "${mirl_icon_svg}"
  DEPENDS "${mirl_icon_svg}"
  COMMENT "Rendering the 256 px icon"
  VERBATIM)

# The same PNG goes into the window module as a resource in the shape of an icon theme folder:
# run from the build folder, with no icon installed, the window still shows it.
set(mirl_icon_resources "${mirl_packaging_out}/icon.gresource.xml")
set(mirl_icon_resources_c "${mirl_packaging_out}/icon_resources.c")
file(WRITE "${mirl_icon_resources}.in" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<gresources>
  <gresource prefix=\"/com/mirl/desktop/icons/256x256/apps\">
    <file>${mirl_app_id}.png</file>
  </gresource>
</gresources>
")
configure_file("${mirl_icon_resources}.in" "${mirl_icon_resources}" COPYONLY)
add_custom_command(
  OUTPUT "${mirl_icon_resources_c}"
  COMMAND "${MIRL_GLIB_COMPILE_RESOURCES}" --generate-source --target "${mirl_icon_resources_c}"
          --sourcedir "${mirl_packaging_out}" "${mirl_icon_resources}"
  DEPENDS "${mirl_icon_resources}" "${mirl_icon_png}"
  COMMENT "Building the icon into the window module"
  VERBATIM)
# The commands belong to this folder, so a target here runs them before the module, made
# elsewhere, compiles their output.
add_custom_target(mirl_icon ALL DEPENDS "${mirl_icon_png}" "${mirl_icon_resources_c}")
set(mirl_modules mirl-shell ${mirl_installed_module})
list(REMOVE_DUPLICATES mirl_modules)
foreach(module IN LISTS mirl_modules)
  target_sources(${module} PRIVATE "${mirl_icon_resources_c}")
  add_dependencies(${module} mirl_icon)
endforeach()

install(TARGETS ${mirl_installed_executable} RUNTIME DESTINATION "${mirl_bin_dir}")
# dlopen needs no execute bit, and Debian expects none on a private module.
install(TARGETS ${mirl_installed_module} LIBRARY DESTINATION "${mirl_module_dir}"
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES "${mirl_metainfo}" DESTINATION "share/metainfo")
install(FILES "${mirl_packaging_dir}/copyright" "${mirl_changelog}" DESTINATION "${mirl_doc_dir}")
install(FILES "${mirl_icon_svg}" DESTINATION "${mirl_icon_dir}/scalable/apps")
install(FILES "${mirl_icon_png}" DESTINATION "${mirl_icon_dir}/256x256/apps")

# The desktop entry names the installed executable by its full path, which is known only once
# the prefix is (`cmake --install --prefix` may change it after configuring), so it is written
# during the install itself.
install(CODE "set(mirl_desktop_template [[${mirl_packaging_dir}/${mirl_app_id}.desktop.in]])
set(mirl_desktop_entry [[${mirl_packaging_out}/${mirl_app_id}.desktop]])
set(mirl_bin_dir [[${mirl_bin_dir}]])")
install(CODE [[
  set(mirl_executable "${CMAKE_INSTALL_PREFIX}/${mirl_bin_dir}/mirl")
  # A path of plain characters stands bare; any other is quoted by the entry's own rules: inside
  # the quotes ", `, $ and \ take a backslash, and the value's string escaping doubles each
  # backslash again; % is doubled as a field code escape.
  if(mirl_executable MATCHES "^[A-Za-z0-9/._+-]+$")
    set(MIRL_DESKTOP_EXEC "${mirl_executable}")
  else()
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${mirl_executable}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    string(REPLACE "%" "%%" quoted "${quoted}")
    set(MIRL_DESKTOP_EXEC "\"${quoted}\"")
  endif()
  configure_file("${mirl_desktop_template}" "${mirl_desktop_entry}" @ONLY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
       FILES "${mirl_desktop_entry}")
]])

# The Debian package: the same install under /usr.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "mirl")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A music and lyrics companion")
set(CPACK_PACKAGE_DESCRIPTION
    "Mirl follows the music that plays in other applications through their MPRIS
media sessions, shows the track with its artwork and progress, pauses and
skips, and draws time-synchronised lyrics from public lyric services line by
line or word by word.")
set(CPACK_PACKAGE_CONTACT "${MIRL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# dpkg-shlibdeps reads the libraries that the executable and the module link (WebKitGTK, GTK,
# GLib, libcurl, Brotli, the C++ runtime) and names their packages with the versions needed.
# The lyric services are reached over HTTPS, which needs the system's certificates.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
