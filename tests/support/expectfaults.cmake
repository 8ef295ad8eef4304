# Runs a source check (the include check, the plain-text check) on a tree
# that breaks its rules: it must exit 1 and print exactly the faults listed
# in the tree's expected.txt.
execute_process(COMMAND python3 ${CHECK} --root ${ROOT}
                RESULT_VARIABLE status OUTPUT_VARIABLE output)
file(READ ${ROOT}/expected.txt expected)
if(NOT status EQUAL 1)
    message(FATAL_ERROR "${CHECK} exited with ${status}, expected 1:\n${output}")
endif()
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${CHECK} printed:\n${output}\nexpected:\n${expected}")
endif()
