# The build record of the Windows zip: BUILD-INFO.txt (what was built from what, with which tools)
# and tovarek-natives.spdx (the same as an SPDX 2.3 document: the project, the OpenSSL inside and
# the runtime libraries linked in), written at configure time from the templates in
# packaging/windows. Both are dated by NATIVES_SOURCE_DATE_EPOCH and name no path of this machine.
set(natives_zip_name "tovarek-natives-${PROJECT_VERSION}-windows-${natives_windows_arch}")
string(TIMESTAMP natives_build_date "%Y-%m-%dT%H:%M:%SZ" UTC)
# The Debian package versions name the cross tools exactly (the compiler says only "12-posix").
string(REPLACE "_" "-" natives_mingw_package_arch "${CMAKE_SYSTEM_PROCESSOR}")
if(natives_mingw_package_arch STREQUAL "x86")
  set(natives_mingw_package_arch i686)
endif()
set(natives_tool_versions "")
foreach(package IN ITEMS g++-mingw-w64-${natives_mingw_package_arch}-posix
    binutils-mingw-w64-${natives_mingw_package_arch} mingw-w64-${natives_mingw_package_arch}-dev)
  execute_process(COMMAND dpkg-query -W "-f=\${Version}" ${package}
    OUTPUT_VARIABLE version RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0)
    set(version unknown)
  endif()
  string(APPEND natives_tool_versions "  ${package} ${version}\n")
  string(MAKE_C_IDENTIFIER "${package}" key)
  set(natives_version_${key} "${version}")
endforeach()
string(MAKE_C_IDENTIFIER "g++-mingw-w64-${natives_mingw_package_arch}-posix" key)
set(natives_gcc_package_version "${natives_version_${key}}")
string(MAKE_C_IDENTIFIER "mingw-w64-${natives_mingw_package_arch}-dev" key)
set(natives_mingw_runtime_version "${natives_version_${key}}")
find_package(Java 17 QUIET COMPONENTS Development)
execute_process(COMMAND "${Java_JAVAC_EXECUTABLE}" -version OUTPUT_VARIABLE natives_javac_version
  ERROR_VARIABLE natives_javac_version OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_STRIP_TRAILING_WHITESPACE)
configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/BUILD-INFO.txt.in"
  "${PROJECT_BINARY_DIR}/packaging/BUILD-INFO.txt" @ONLY NEWLINE_STYLE CRLF)
configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/tovarek-natives.spdx.in"
  "${PROJECT_BINARY_DIR}/packaging/tovarek-natives.spdx" @ONLY NEWLINE_STYLE LF)
