# `cpack -G DEB` makes a Debian package of what `cmake --install` installs, for prefix /usr. The
# libraries it links are found by dpkg-shlibdeps; what it only loads at run time is named here.
set(CPACK_PACKAGE_NAME vocalibrum)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vocalibrum team")
set(CPACK_PACKAGE_CONTACT "Vocalibrum team <team@vocalibrum.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "read texts and books aloud")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A native package (no Debian revision): its makers are the program's; its changelog is
# resources/package/changelog.
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package's long description, under the summary, in lines that fit a terminal.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vocalibrum reads a Russian text aloud through the espeak-ng voice,
sentence by sentence or line by line, and highlights the sentence it is
saying. It opens plain text (Windows-1251, CP866, UTF-8) and books (FB2,
EPUB, HTML, DOCX, ODT, RTF, PDF), keeps the reading position of every text
it opened, and rewrites words through a pronunciation dictionary of the
user's own.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read or loaded at run time, so invisible to dpkg-shlibdeps: the voice data; on Wayland, Qt's Wayland
# platform (X11's comes with Qt's own libraries); Qt's translations of its dialogs; the desktop's
# opener for the help.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "espeak-ng-data")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
