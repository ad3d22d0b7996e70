# Copies the shipped data folders (assets/, content/) into the build's data folder.
# Runs at build time; a folder that does not exist yet is skipped.
foreach(name assets content)
  if(IS_DIRECTORY "${SOURCE_DIR}/${name}")
    file(COPY "${SOURCE_DIR}/${name}" DESTINATION "${DATA_DIR}")
  endif()
endforeach()
