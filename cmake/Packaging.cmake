# What "cmake --install" puts where, and the Debian package CPack builds from it.
#
#   bin/                                       corvanel, corvanel-batch
#   lib/corvanel/corvanel-office               the program that drives LibreOffice for the legacy formats
#   share/corvanel/                            samples (Samples/), skin (x/o.cjs), pointers (HAND-M.CUR, drag.ico)
#   share/applications/corvanel.desktop        menu entry
#   share/icons/hicolor/64x64/apps/corvanel.png
#   share/man/man1/corvanel-batch.1.gz

install(TARGETS corvanel-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET corvanel)
    install(TARGETS corvanel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/corvanel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/src/ui/resources/corvanel.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
endif()
# Manual pages are installed compressed, as Debian's manual reader expects.
file(ARCHIVE_CREATE OUTPUT ${CMAKE_BINARY_DIR}/corvanel-batch.1.gz PATHS ${PROJECT_SOURCE_DIR}/packaging/corvanel-batch.1
     FORMAT raw COMPRESSION GZip)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/packaging/corvanel-batch.1)
install(FILES ${CMAKE_BINARY_DIR}/corvanel-batch.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The skin and pointer files the program looks for in its resource folder: copied beside the programs in
# the build folder, and installed with the samples. The pointers are made by packaging/resources/make-pointers.
foreach(resource x/o.cjs HAND-M.CUR drag.ico)
    get_filename_component(folder ${resource} DIRECTORY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/resources/${resource} ${CMAKE_BINARY_DIR}/${resource} COPYONLY)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/resources/${resource} DESTINATION ${CMAKE_INSTALL_DATADIR}/corvanel/${folder})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvanel)
set(CPACK_PACKAGE_VENDOR "Keldrune")
set(CPACK_PACKAGE_CONTACT "Corvanel maintainers <corvanel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Accept or reject every tracked change in a batch of Word documents")
set(CPACK_PACKAGE_DESCRIPTION
    "Corvanel takes a list of Word documents (.docx, .docm, .dotx, .dotm), accepts or rejects every tracked change in every story and saves clean copies into an output folder. It comes as a desktop window (corvanel) and a command-line twin (corvanel-batch).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps (dpkg-dev); what they only load or read at run
# time is named here: Qt's platform plugins and the fonts of the skin.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
# LibreOffice Writer cleans .doc, .dot, .rtf and .odt; without it the OOXML formats still work. Not the
# -nogui variant: it lacks the comment window's layout, and the office aborts on a document with comments.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, libreoffice-writer")
include(CPack)
