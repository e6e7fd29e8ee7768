# The Debian package of the programs, the module and its libraries:
#   cpack -G DEB          (in the build folder, after the build)
# gives korva-balanco_<version>_<arch>.deb. The dependencies are taken from
# the shared libraries the installed files link (dpkg-shlibdeps, package
# dpkg-dev), plus what the programs load or read by name at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korva-balanco)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korva")
set(CPACK_PACKAGE_CONTACT "Equipe Korva <suporte@korva.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Balanço patrimonial financeiro da suíte Korva")
set(CPACK_PACKAGE_DESCRIPTION "O módulo do balanço patrimonial (a biblioteca que o programa
principal da suíte carrega), o servidor de banco embutido e sua ferramenta
korva-server, o balanço sem janelas (balanco: TSV, PDF, xlsx) e o programa
de demonstração korva-host. Funciona sobre o servidor embutido ou sobre um
servidor PostgreSQL.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The suite's own libraries are in the package itself (the module folder).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "usr/${KORVA_INSTALL_MODULEDIR}")
# The report font "Arial" is Liberation Sans: the same widths on screen,
# printer and PDF. Qt's own dialogs speak Portuguese with its translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# CPack adds maintainer scripts that run ldconfig, for any library under
# /usr/lib; the module folder is none of ldconfig's, and they do no harm.
include(CPack)
