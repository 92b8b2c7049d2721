# Joins the catalogue files INPUTS (a list) into OUTPUT, a C++ source that
# holds them as one string, KesmarRussianCatalogue.
set(text "")
foreach(input IN LISTS INPUTS)
  file(READ ${input} part)
  string(APPEND text "${part}\n")
endforeach()
if(text MATCHES "\\)kesmar_po\"")
  message(FATAL_ERROR "A catalogue file holds the closing mark )kesmar_po\"")
endif()
file(WRITE ${OUTPUT}.new "extern const char* const KesmarRussianCatalogue;\nconst char* const KesmarRussianCatalogue = R\"kesmar_po(${text})kesmar_po\";\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
