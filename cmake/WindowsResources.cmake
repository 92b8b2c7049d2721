# kesmar_windows_resources(TARGET DESCRIPTION): gives a Windows program its
# version resource (the project's one version) and the application manifest
# of packaging/windows/kesmar.manifest.
function(kesmar_windows_resources target description)
  set(KESMAR_RC_NAME ${target})
  set(KESMAR_RC_FILE ${target}.exe)
  set(KESMAR_RC_DESCRIPTION "${description}")
  set(KESMAR_RC_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/kesmar.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${KESMAR_RC_MANIFEST})
  target_sources(${target} PRIVATE ${rc})
endfunction()
