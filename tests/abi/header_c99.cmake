# The public header is valid C99 on its own.
add_library(quelvor_header_c99 OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/abi/header_c99.c)
target_include_directories(quelvor_header_c99 PRIVATE ${PROJECT_SOURCE_DIR}/include)
set_target_properties(quelvor_header_c99 PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(quelvor_header_c99 PRIVATE -pedantic-errors)
