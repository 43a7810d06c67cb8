velmora_add_test(tst_mainform SOURCES tst_mainform.cpp LIBS reelbox_lib velmora_swfwriter)
velmora_add_test(tst_mainform_player SOURCES tst_mainform_player.cpp LIBS reelbox_lib velmora_swfwriter)

velmora_add_test(tst_reelbox_run SOURCES tst_reelbox_run.cpp LIBS velmora_platform velmora_swfwriter velmora_x11support XVFB)
target_compile_definitions(tst_reelbox_run PRIVATE REELBOX_BINARY="$<TARGET_FILE:reelbox>")
add_dependencies(tst_reelbox_run reelbox)
# The real program sets the speakers' volume from its slider at start: never alongside the real mixer tests.
set_tests_properties(tst_reelbox_run PROPERTIES RESOURCE_LOCK "xvfb;velmora_mixer")
