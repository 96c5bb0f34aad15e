# The Debian package, made by `cpack -G DEB` in a build configured with
# CMAKE_INSTALL_PREFIX=/usr: what `cmake --install` installs, with the binaries
# stripped and the dependencies computed from them by dpkg-shlibdeps.
set(FACTCHAT_PACKAGE_MAINTAINER "The factchat authors <factchat@example.org>"
  CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
# One package of what `cmake --install` installs and of the lintian override, which
# only the package installs.
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL_IN_ONE_PACKAGE ON)
set(CPACK_PACKAGE_NAME factchat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${FACTCHAT_PACKAGE_MAINTAINER})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "console program that learns facts from simple English
factchat talks with you in simple English and learns from what you say.
Statements are cut, with a lexicon of English verbs, into subject, verb
phrase and object and kept as facts; questions print every fact that matches
on two of the three parts. Facts can be chained as reasons and consequences
and judged good or bad, fixed replies and shell commands can be taught by
example, and whole text files can be read and learnt from. What it learns is
kept in plain files in the working directory.
.
The package also holds factchat-export, which writes the learnt facts as a
Graphviz graph, JSON or CSV.")
include(CPack)
