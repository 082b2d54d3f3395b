# cmake --install puts the two programs, the plotting and import tools, the
# manual pages and the Python package under the prefix, in the usual places
# (bin, share/man/man1, lib/python3/dist-packages).
include(GNUInstallDirs)

install(TARGETS netreduce netcycles RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/plot-cycles ${PROJECT_SOURCE_DIR}/tools/net-import
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/netreduce.1 ${PROJECT_SOURCE_DIR}/man/netcycles.1
              ${PROJECT_SOURCE_DIR}/man/plot-cycles.1 ${PROJECT_SOURCE_DIR}/man/net-import.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Python package, where Debian's python3 looks when the prefix is /usr;
# under another prefix, put PREFIX/${NET_PYTHON_DIR} on PYTHONPATH.
set(NET_PYTHON_DIR lib/python3/dist-packages CACHE STRING
    "where cmake --install puts the Python package netcycles, relative to the prefix")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/netcycles DESTINATION ${NET_PYTHON_DIR}
        FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
