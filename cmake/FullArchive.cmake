# Run by the install step (cmake -P): writes the members of the thin archive THIN into a
# full archive at OUT, which stands without the build folder. AR is the archiver. OUT then
# takes THIN's time, so that the next install finds it up to date while THIN is unchanged;
# once THIN changes, the install copies it over OUT again and this step fills it anew.
file(READ ${OUT} head LIMIT 8)
if(head STREQUAL "!<arch>\n")
  return()
endif()
execute_process(COMMAND ${AR} t ${THIN} OUTPUT_VARIABLE members COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" members "${members}")
string(REPLACE "\n" ";" members "${members}")
file(REMOVE ${OUT})
# A thin archive names its members by their paths from its own folder.
get_filename_component(folder ${THIN} DIRECTORY)
execute_process(COMMAND ${AR} qcs ${OUT} ${members} WORKING_DIRECTORY ${folder}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND touch -r ${THIN} ${OUT} COMMAND_ERROR_IS_FATAL ANY)
