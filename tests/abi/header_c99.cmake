# The public header is valid C99 on its own.
add_library(quelvor_header_c99 OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/abi/header_c99.c)
target_include_directories(quelvor_header_c99 PRIVATE ${PROJECT_SOURCE_DIR}/include)
set_target_properties(quelvor_header_c99 PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(quelvor_header_c99 PRIVATE -pedantic-errors)

# It also compiles as C++98, where noexcept does not exist yet.
add_library(quelvor_header_cxx98 OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/abi/header_cxx98.cpp)
target_include_directories(quelvor_header_cxx98 PRIVATE ${PROJECT_SOURCE_DIR}/include)
set_target_properties(quelvor_header_cxx98 PROPERTIES CXX_STANDARD 98 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
target_compile_options(quelvor_header_cxx98 PRIVATE -pedantic-errors)
