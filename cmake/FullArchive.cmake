# Run by the install step (cmake -P): writes the members of the thin archive THIN into a
# full archive at OUT, which stands without the build folder. AR is the archiver.
execute_process(COMMAND ${AR} t ${THIN} OUTPUT_VARIABLE members COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" members "${members}")
string(REPLACE "\n" ";" members "${members}")
file(REMOVE ${OUT})
# A thin archive names its members by their paths from its own folder.
get_filename_component(folder ${THIN} DIRECTORY)
execute_process(COMMAND ${AR} qcs ${OUT} ${members} WORKING_DIRECTORY ${folder}
                COMMAND_ERROR_IS_FATAL ANY)
