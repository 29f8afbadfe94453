# quelvor_rates: the throughput rows through the shared library (or the DLL,
# beside which it is written so that Windows finds it), in both builds;
# scripts/bench-rates.sh runs them; the suite runs every row once
# (tests/CMakeLists.txt).
add_executable(quelvor_rates ${PROJECT_SOURCE_DIR}/bench/rates/rates.c)
target_link_libraries(quelvor_rates PRIVATE quelvor)
set_target_properties(quelvor_rates PROPERTIES C_STANDARD 99 RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:quelvor>)
