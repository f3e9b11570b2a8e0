# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)
if(KOBRANT_WERROR)
  add_compile_options(-Werror)
endif()

if(KOBRANT_SANITIZE)
  add_compile_options(-fsanitize=${KOBRANT_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${KOBRANT_SANITIZE})
endif()

# Puts an executable into the program folder.
function(kobrant_program_executable target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KOBRANT_PROGRAM_DIR})
endfunction()
