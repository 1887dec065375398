# Petalune's GNOME Shell extension. GNOME Shell 43 and 44 load an extension
# as a script, 45 and later as an ES module, and neither reads the other's
# form; so the shared parts are written once and joined at build time under
# each form's head and tail, and the build installs the form of the GNOME it
# is built for. Included from the GTK backend's CMakeLists.txt; sets
# PETALUNE_GNOME_EXTENSION_UUID (the program names it in its hint) and the
# target petalune_gnome_extension.

set(extension_source "${CMAKE_CURRENT_LIST_DIR}")
file(READ "${extension_source}/metadata.json" extension_metadata)
string(JSON PETALUNE_GNOME_EXTENSION_UUID GET "${extension_metadata}" uuid)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${extension_source}/metadata.json")

# The shared parts, in the order they run.
set(extension_parts service.js claims.js adopted.js overlay.js)
# Each form: the first GNOME it serves, and the GNOME releases the tests run
# it under, which its metadata lists (a shell not listed calls it out of
# date).
set(extension_forms legacy module)
set(extension_legacy_from 0)
set(extension_legacy_tested 43)
set(extension_module_from 45)
set(extension_module_tested 48 50)

# The GNOME this build is for: given, or the installed shell's, or the one
# apt would install; failing all, today's (45 and later).
set(PETALUNE_GNOME_SHELL_VERSION "" CACHE STRING
    "GNOME Shell major version to build the extension for (empty: detect)")
set(gnome_version "${PETALUNE_GNOME_SHELL_VERSION}")
set(gnome_version_source "given")
if(NOT gnome_version)
  find_program(PETALUNE_GNOME_SHELL_PROGRAM gnome-shell)
  find_program(PETALUNE_APT_CACHE_PROGRAM apt-cache)
  if(PETALUNE_GNOME_SHELL_PROGRAM)
    execute_process(COMMAND "${PETALUNE_GNOME_SHELL_PROGRAM}" --version OUTPUT_VARIABLE answer
                    ERROR_QUIET TIMEOUT 20)
    if(answer MATCHES "GNOME Shell ([0-9]+)")
      set(gnome_version "${CMAKE_MATCH_1}")
      set(gnome_version_source "gnome-shell --version")
    endif()
  endif()
  if(NOT gnome_version AND PETALUNE_APT_CACHE_PROGRAM)
    execute_process(COMMAND "${PETALUNE_APT_CACHE_PROGRAM}" policy gnome-shell
                    OUTPUT_VARIABLE answer ERROR_QUIET TIMEOUT 20)
    if(answer MATCHES "Candidate: ([0-9]+)")
      set(gnome_version "${CMAKE_MATCH_1}")
      set(gnome_version_source "apt-cache policy gnome-shell")
    endif()
  endif()
endif()
if(gnome_version AND NOT gnome_version MATCHES "^[0-9]+$")
  message(FATAL_ERROR "PETALUNE_GNOME_SHELL_VERSION is a major version such as 43 or 48, "
                      "not \"${gnome_version}\"")
endif()
set(PETALUNE_GNOME_EXTENSION_FORM module)
if(gnome_version AND gnome_version LESS extension_module_from)
  set(PETALUNE_GNOME_EXTENSION_FORM legacy)
endif()
if(gnome_version)
  message(STATUS "GNOME Shell extension: the ${PETALUNE_GNOME_EXTENSION_FORM} form, for GNOME "
                 "${gnome_version} (${gnome_version_source})")
else()
  message(STATUS "GNOME Shell extension: the ${PETALUNE_GNOME_EXTENSION_FORM} form "
                 "(no GNOME Shell found; -DPETALUNE_GNOME_SHELL_VERSION=43 for GNOME 43 or 44)")
endif()

# Both forms are built (build/gnome-extension/<form>/), so that the tests see
# both; the chosen one is also laid out as installed, under
# build/share/gnome-shell/extensions/<uuid>/.
set(extension_outputs "")
set(part_paths "")
foreach(part IN LISTS extension_parts)
  list(APPEND part_paths "${extension_source}/${part}")
endforeach()
foreach(form IN LISTS extension_forms)
  set(form_dir "${CMAKE_BINARY_DIR}/gnome-extension/${form}")
  set(form_parts "${extension_source}/${form}/head.js" ${part_paths}
                 "${extension_source}/${form}/tail.js")
  add_custom_command(
    OUTPUT "${form_dir}/extension.js"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${form_dir}/extension.js" "-DPARTS=${form_parts}"
            -P "${PROJECT_SOURCE_DIR}/cmake/JoinParts.cmake"
    DEPENDS ${form_parts} "${PROJECT_SOURCE_DIR}/cmake/JoinParts.cmake"
    COMMENT "Joining the GNOME Shell extension's ${form} form"
    VERBATIM)
  set(versions "")
  foreach(version IN LISTS extension_${form}_tested)
    list(APPEND versions "\"${version}\"")
  endforeach()
  list(JOIN versions ", " versions)
  string(JSON form_metadata SET "${extension_metadata}" shell-version "[${versions}]")
  file(WRITE "${form_dir}/metadata.json" "${form_metadata}\n")
  list(APPEND extension_outputs "${form_dir}/extension.js")
endforeach()

set(chosen_dir "${CMAKE_BINARY_DIR}/gnome-extension/${PETALUNE_GNOME_EXTENSION_FORM}")
set(installed_dir "${CMAKE_BINARY_DIR}/share/gnome-shell/extensions/${PETALUNE_GNOME_EXTENSION_UUID}")
add_custom_command(
  OUTPUT "${installed_dir}/extension.js" "${installed_dir}/metadata.json"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${installed_dir}"
  COMMAND "${CMAKE_COMMAND}" -E copy "${chosen_dir}/extension.js" "${chosen_dir}/metadata.json"
          "${installed_dir}"
  DEPENDS "${chosen_dir}/extension.js" "${chosen_dir}/metadata.json"
  VERBATIM)
list(APPEND extension_outputs "${installed_dir}/extension.js")
add_custom_target(petalune_gnome_extension ALL DEPENDS ${extension_outputs})

# Off until the user enables it (see the README); the shell finds system-wide
# extensions in this folder.
install(FILES "${installed_dir}/metadata.json" "${installed_dir}/extension.js"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions/${PETALUNE_GNOME_EXTENSION_UUID}")
