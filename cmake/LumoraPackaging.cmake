# Installation as a Linux desktop program and the Debian package made from it.
#
# Programs go to <prefix>/bin, everything they load at run time to <prefix>/share/lumora (FindRuntimeFile in
# support/InstallLayout.h looks there, relative to the program), and the desktop's files to their standard
# folders. `cpack -G DEB` in the build folder makes lumora_<version>_<arch>.deb for the prefix /usr.

set(LUMORA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

set(LUMORA_INSTALLED_PROGRAMS lumora-exif lumora-batch)
if(NOT LUMORA_HEADLESS_ONLY)
  list(APPEND LUMORA_INSTALLED_PROGRAMS lumora patchwell)
endif()
install(TARGETS ${LUMORA_INSTALLED_PROGRAMS} RUNTIME DESTINATION bin)

# The build's run-time folder as the programs see it beside themselves, so whatever the build puts there
# (help pages and their pictures) is installed too.
install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help DESTINATION share/lumora)

install(FILES ${LUMORA_PACKAGING_DIR}/${LUMORA_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${LUMORA_PACKAGING_DIR}/${LUMORA_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${LUMORA_PACKAGING_DIR}/icons/${LUMORA_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
# The PNG sizes are rendered from the SVG and kept beside it, so building needs no SVG renderer; after a
# change of the drawing: for s in 16 24 32 48 64 128 256; do rsvg-convert -w $s -h $s
# org.example.lumora.svg -o org.example.lumora-$s.png; done (Debian package librsvg2-bin).
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${LUMORA_PACKAGING_DIR}/icons/${LUMORA_APP_ID}-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${LUMORA_APP_ID}.png)
endforeach()

# Man pages, compressed as Debian keeps them (-n: no name or time stamp, so builds are reproducible).
set(LUMORA_MAN_PAGES lumora lumora-batch lumora-exif patchwell)
set(LUMORA_COMPRESSED_MAN_PAGES)
foreach(page IN LISTS LUMORA_MAN_PAGES)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9nc ${LUMORA_PACKAGING_DIR}/man/${page}.1 > ${compressed}
    DEPENDS ${LUMORA_PACKAGING_DIR}/man/${page}.1
    COMMENT "Compressing the man page ${page}.1"
    VERBATIM)
  list(APPEND LUMORA_COMPRESSED_MAN_PAGES ${compressed})
endforeach()
add_custom_target(lumora_man_pages ALL DEPENDS ${LUMORA_COMPRESSED_MAN_PAGES})
install(FILES ${LUMORA_COMPRESSED_MAN_PAGES} DESTINATION share/man/man1)

# What Debian asks of every package: the machine-readable copyright file, and the changelog compressed
# as the man pages are. The package's version has no Debian revision, so its changelog is changelog.gz;
# a new version needs its entry there (lintian in the package test says so).
set(LUMORA_COMPRESSED_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${LUMORA_COMPRESSED_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND gzip -9nc ${LUMORA_PACKAGING_DIR}/debian/changelog > ${LUMORA_COMPRESSED_CHANGELOG}
  DEPENDS ${LUMORA_PACKAGING_DIR}/debian/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(lumora_changelog ALL DEPENDS ${LUMORA_COMPRESSED_CHANGELOG})
install(FILES ${LUMORA_PACKAGING_DIR}/debian/copyright ${LUMORA_COMPRESSED_CHANGELOG} DESTINATION share/doc/lumora)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lumora")
set(CPACK_PACKAGE_CONTACT "Lumora <lumora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fotos mit EXIF-Daten auflisten, umbenennen und sortieren")
# The long description below the summary line, which CPack puts first on its own.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Lumora listet die JPEG-Fotos ganzer Ordnerbäume mit Dateidaten und EXIF-Werten\n"
  "auf, zeigt alle Metadaten eines Bildes und bearbeitet die Bilder in Stapeln:\n"
  "umbenennen, kopieren, verschieben, verkleinern, packen, in Datumsordner\n"
  "sortieren, EXIF-Berichte schreiben. lumora-batch führt Sortieren und Berichte\n"
  "ohne Fenster aus.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The help window reads its help file through Qt's SQLite driver, a plug-in that dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
# Qt's German texts for its own dialogs (file dialog, message box buttons); without them they are English.
# xdg-open opens photos and the log folder in the desktop's programs ("Vorschau", "Protokolle anzeigen").
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The package test packs the finished release build (the sanitizer build is no program to ship).
if(NOT LUMORA_HEADLESS_ONLY AND NOT LUMORA_SANITIZE)
  add_test(NAME lumora_package
    COMMAND bash ${LUMORA_PACKAGING_DIR}/tests/check-package.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
            ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND})
  set_tests_properties(lumora_package PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
