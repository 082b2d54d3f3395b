# cmake --install puts the two programs, the plotting and import tools and
# the manual pages under the prefix, in the usual places (bin, share/man/man1).
include(GNUInstallDirs)

install(TARGETS netreduce netcycles RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/plot-cycles ${PROJECT_SOURCE_DIR}/tools/net-import
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/netreduce.1 ${PROJECT_SOURCE_DIR}/man/netcycles.1
              ${PROJECT_SOURCE_DIR}/man/plot-cycles.1 ${PROJECT_SOURCE_DIR}/man/net-import.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
