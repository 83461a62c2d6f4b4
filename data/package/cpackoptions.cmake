# Read by cpack for each generator. The Debian package holds the system
# layout (the component "system") under /usr; the .tar.gz the portable folder.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL system)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_DEBIAN_PACKAGE_NAME carnetix)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.vantro.ro/")
  # The libraries it links, as dpkg-shlibdeps finds them, and nothing else.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_STRIP_FILES ON)
  # The first line of the description, as Debian writes it (no article).
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small, fast phone book for the Linux desktop")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Carnetix keeps names, phone numbers, e-mail addresses, mobile numbers,
addresses and notes in a sortable list with type-ahead search and a filter
pane. It imports and exports vCard and CSV files, syncs with a CardDAV
address book and answers a mail client's address completion (carnetix
--query). Each user's book lives in ~/.local/share/carnetix.")
endif()
