# Run by `cmake --install` (and by `make package`): writes the files that name the installed
# programs (the helper's bus activation file, the desktop entry) and the AppStream
# description for the prefix being installed to, which need not be the configure step's.
# Set before it is included: TINDRAL_SOURCE_DIR, TINDRAL_WORK_DIR (a folder of the build to
# write the files in before they are installed), TINDRAL_VERSION, TINDRAL_DATADIR.
# file(INSTALL) puts each under $DESTDIR, lists it in the install manifest and says so.

set(prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix MATCHES "[\"`$\\\\%\n]")
    message(FATAL_ERROR "The prefix ${prefix} cannot be named in a desktop entry: choose one without \" ` $ \\ or %")
endif()
# An Exec line holds a path with spaces in double quotes.
set(bindir "${prefix}/bin")
if(bindir MATCHES " ")
    set(TINDRAL_DESKTOP_EXEC "\"${bindir}/Tindral\"")
    set(HELPER_EXEC "\"${bindir}/TindralXPCHelper\"")
else()
    set(TINDRAL_DESKTOP_EXEC "${bindir}/Tindral")
    set(HELPER_EXEC "${bindir}/TindralXPCHelper")
endif()
set(PROJECT_VERSION "${TINDRAL_VERSION}")

string(MD5 key "$ENV{DESTDIR}|${prefix}")
set(work "${TINDRAL_WORK_DIR}/${key}")
configure_file("${TINDRAL_SOURCE_DIR}/helper/TindralXPCHelper.service.in"
    "${work}/com.tindral.app.TindralXPCHelper.service" @ONLY)
configure_file("${TINDRAL_SOURCE_DIR}/resources/desktop/com.tindral.app.desktop.in"
    "${work}/com.tindral.app.desktop" @ONLY)
configure_file("${TINDRAL_SOURCE_DIR}/resources/desktop/com.tindral.app.metainfo.xml"
    "${work}/com.tindral.app.metainfo.xml" @ONLY)

set(share "${prefix}/${TINDRAL_DATADIR}")
file(INSTALL DESTINATION "${share}/dbus-1/services" TYPE FILE FILES "${work}/com.tindral.app.TindralXPCHelper.service")
file(INSTALL DESTINATION "${share}/applications" TYPE FILE FILES "${work}/com.tindral.app.desktop")
file(INSTALL DESTINATION "${share}/metainfo" TYPE FILE FILES "${work}/com.tindral.app.metainfo.xml")
