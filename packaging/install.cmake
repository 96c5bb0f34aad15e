# What `cmake --install` puts where: the two programs, the verb lexicon, the table
# of verb forms and the part-of-speech data that a working directory without them
# falls back on, the manual pages, and the README,
# licence, copyright and data notices (the README with its links pointing at the
# installed names, and the picture it shows). Manual pages and the changelog are
# compressed at build time, without time stamps, as Debian wants them.
install(TARGETS factchat factchat-export RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/verbs.ia ${CMAKE_SOURCE_DIR}/data/forms.ia
  ${CMAKE_SOURCE_DIR}/data/tags.ia DESTINATION ${CMAKE_INSTALL_DATADIR}/factchat)

find_program(GZIP_PROGRAM gzip REQUIRED)
set(FACTCHAT_COMPRESSED_DOCUMENTS)
foreach(page IN ITEMS factchat.1 factchat-export.1)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.in ${CMAKE_BINARY_DIR}/documents/${page} @ONLY)
  list(APPEND FACTCHAT_COMPRESSED_DOCUMENTS ${CMAKE_BINARY_DIR}/documents/${page}.gz)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/documents/changelog COPYONLY)
list(APPEND FACTCHAT_COMPRESSED_DOCUMENTS ${CMAKE_BINARY_DIR}/documents/changelog.gz)
foreach(compressed IN LISTS FACTCHAT_COMPRESSED_DOCUMENTS)
  string(REGEX REPLACE "\\.gz$" "" plain ${compressed})
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${GZIP_PROGRAM} -9nkf ${plain}
    DEPENDS ${plain}
    VERBATIM)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/documents/README.md
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/README.md
    -DOUTPUT=${CMAKE_BINARY_DIR}/documents/README.md -P ${CMAKE_SOURCE_DIR}/packaging/installed_readme.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/installed_readme.cmake
  VERBATIM)
add_custom_target(factchat_documents ALL
  DEPENDS ${FACTCHAT_COMPRESSED_DOCUMENTS} ${CMAKE_BINARY_DIR}/documents/README.md)

install(FILES ${CMAKE_BINARY_DIR}/documents/factchat.1.gz ${CMAKE_BINARY_DIR}/documents/factchat-export.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/documents/README.md ${CMAKE_SOURCE_DIR}/docs/memory.svg
  ${CMAKE_SOURCE_DIR}/LICENSE
  ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/documents/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
  RENAME README.data.md)

# For the Debian package only (see package.cmake): lintian's override, with its
# reason, for the bytes of the end marker that closes the lexicon, the forms and the
# part-of-speech data.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME factchat
  COMPONENT debian EXCLUDE_FROM_ALL)
