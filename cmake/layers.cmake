# The program's libraries in layers, lowest first. A library links only libraries of the layers
# below its own; within the two lowest layers (the storage core and the platform layer) its
# libraries also link each other, in the order their own CMakeLists.txt give. No link group
# anywhere: where a lower layer must call an upper one, the upper one registers the routine at
# start-up (src/app/subsystems.cpp, RegisterSubsystems).
#
# A new library goes into its layer here, or the layer check (test build_layers) fails.
set(ROSTELLE_LAYERS core platform resources state shell_support services form subsystems dispatch
    program)
# Pure C++: the tables, the filter language, the text formats, the print and grid data.
set(ROSTELLE_LAYER_core rostelle_profile rostelle_strings rostelle_help rostelle_tables
    rostelle_index rostelle_expr rostelle_formats rostelle_orders rostelle_error_text
    rostelle_select_core rostelle_transfer_core rostelle_duplicates_core rostelle_print_core rostelle_tableview_grid
    rostelle_label_styles rostelle_tool_commands rostelle_engine_core rostelle_engine_render)
# The platform layer (namespace win), its automation seam, and the module its tests load.
set(ROSTELLE_LAYER_platform rostelle_win rostelle_automation rostelle_win_test_support
    rostelle_probe)
# Menus and dialog templates; the report engine's program library sits beside them.
set(ROSTELLE_LAYER_resources rostelle_resources rostelle_engine_app)
# The program-wide state.
set(ROSTELLE_LAYER_state rostelle_shell_state)
# Help, About, the 3D look and compaction; the run-time error system.
set(ROSTELLE_LAYER_shell_support rostelle_support rostelle_errors)
# What the form and the subsystems call: status bar, tones, menu state, subclassed controls,
# sort orders and their marks, settings, the table view's link.
set(ROSTELLE_LAYER_services rostelle_shell_services)
# The record form (rostelle_form_alone: the same, without the services, for its tests).
set(ROSTELLE_LAYER_form rostelle_form rostelle_form_alone)
# The subsystems the command dispatch calls (rostelle_print_alone: print without the services,
# for its tests).
set(ROSTELLE_LAYER_subsystems rostelle_prefs rostelle_table_commands rostelle_select
    rostelle_transfer rostelle_tableview rostelle_print rostelle_print_alone rostelle_duplicates)
# The command table and dispatch, start-up and the main loop.
set(ROSTELLE_LAYER_dispatch rostelle_shell)
# The program itself.
set(ROSTELLE_LAYER_program rostelle)
# Layers whose libraries may link each other.
set(ROSTELLE_FREE_LAYERS core platform)

# Writes, for the layer check, every target's direct links (link_edges.txt) and the archive of
# each static library (layer_archives.txt). Called once every target is defined.
function(rostelle_record_layers)
  set(dirs ${PROJECT_SOURCE_DIR})
  set(edges "")
  set(archives "")
  set(source_lines "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      get_target_property(links ${target} LINK_LIBRARIES)
      if(NOT links)
        set(links "")
      endif()
      # One line a target: the name, its type, then its links, separated by "|".
      string(REPLACE ";" "|" links "${links}")
      string(APPEND edges "${target}|${type}|${links}\n")
      if(type STREQUAL "STATIC_LIBRARY")
        string(APPEND archives "${target}|$<TARGET_FILE:${target}>\n")
      endif()
      # One line a target: the name, its folder, then its sources, for the include check.
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      if(sources)
        string(REPLACE ";" "|" sources "${sources}")
        string(APPEND source_lines "${target}|${source_dir}|${sources}\n")
      endif()
    endforeach()
  endwhile()
  file(WRITE ${PROJECT_BINARY_DIR}/link_edges.txt "${edges}")
  file(WRITE ${PROJECT_BINARY_DIR}/target_sources.txt "${source_lines}")
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/layer_archives.txt CONTENT "${archives}")
endfunction()

# The check itself, a core test.
function(rostelle_add_layer_check)
  rostelle_record_layers()
  add_test(NAME build_layers
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBINARY_DIR=${PROJECT_BINARY_DIR}
            -DNM=${CMAKE_NM} -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
  set_tests_properties(build_layers PROPERTIES LABELS core)
endfunction()
