# The program's libraries in layers, lowest first. A library links, calls and includes only
# libraries of the layers below its own; inside the two ordered layers (the storage core and the
# platform layer) also the libraries listed before it there, never one listed after it. No link
# group anywhere: where a lower layer must call an upper one, the upper one registers the routine
# at start-up (src/app/subsystems.cpp, RegisterSubsystems).
#
# A new library goes into its layer here, or the layer check (test build_layers) fails.
set(ROSTELLE_LAYERS core render platform resources state shell_support services form subsystems
    dispatch program)
# Pure C++, no Qt: settings files and code pages, the string table, the tables and their index
# files, the filter language, the text formats, vCard files, the sort orders and bulk operations, the readers
# of help, the error texts, and the pure parts of the subsystems, the tool and the engine.
set(ROSTELLE_LAYER_core rostelle_profile rostelle_printer_address rostelle_charset rostelle_strings
    rostelle_help
    rostelle_tables rostelle_index rostelle_expr rostelle_formats rostelle_vcard rostelle_orders
    rostelle_error_text rostelle_select_core rostelle_transfer_core rostelle_duplicates_core
    rostelle_print_core rostelle_tableview_grid
    rostelle_label_styles rostelle_tool_commands rostelle_engine_core)
# The report engine's renderer and outputs, on Qt Gui but not the platform layer.
set(ROSTELLE_LAYER_render rostelle_engine_render)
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
# The record form.
set(ROSTELLE_LAYER_form rostelle_form)
# The subsystems the command dispatch calls.
set(ROSTELLE_LAYER_subsystems rostelle_prefs rostelle_table_commands rostelle_select
    rostelle_transfer rostelle_tableview rostelle_print rostelle_duplicates)
# The command table and dispatch, start-up and the main loop.
set(ROSTELLE_LAYER_dispatch rostelle_shell)
# The program itself.
set(ROSTELLE_LAYER_program rostelle)
# Layers whose libraries may use the ones listed before them.
set(ROSTELLE_ORDERED_LAYERS core platform)
# Headers that have no source file of their own beside them and lie where no single library
# does: pattern (from the source folder) = library.
set(ROSTELLE_HEADER_OWNERS
    "src/base/ascii.h=rostelle_profile"
    "src/base/stand_in.h=rostelle_profile"
    "src/platform/win*.h=rostelle_win"
    "src/platform/dialog_items.h=rostelle_win"
    "src/platform/qt/automation_internal.h=rostelle_automation"
    "src/resources/*_ids.h=rostelle_strings"
    "src/app/command_routines.h=rostelle_shell"
    "src/app/dispatch.h=rostelle_shell"
    "src/select/select_memory.h=rostelle_select"
    "src/print/print_session.h=rostelle_print")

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
  set(layers "")
  foreach(layer IN LISTS ROSTELLE_LAYERS)
    set(ordered 0)
    if(layer IN_LIST ROSTELLE_ORDERED_LAYERS)
      set(ordered 1)
    endif()
    string(REPLACE ";" "|" libraries "${ROSTELLE_LAYER_${layer}}")
    string(APPEND layers "${layer}|${ordered}|${libraries}\n")
  endforeach()
  foreach(owner IN LISTS ROSTELLE_HEADER_OWNERS)
    string(REPLACE "=" "|" owner "${owner}")
    string(APPEND layers "owner|${owner}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers.txt "${layers}")
  file(WRITE ${PROJECT_BINARY_DIR}/link_edges.txt "${edges}")
  file(WRITE ${PROJECT_BINARY_DIR}/target_sources.txt "${source_lines}")
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/layer_archives.txt CONTENT "${archives}")
endfunction()

# The check itself, a core test.
function(rostelle_add_layer_check)
  rostelle_record_layers()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME build_layers
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/check_layers.py
            ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${CMAKE_NM})
  add_test(NAME build_layers_check
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/check_layers_test.py
            ${CMAKE_CXX_COMPILER} ${CMAKE_NM})
  set_tests_properties(build_layers build_layers_check PROPERTIES LABELS core)
endfunction()
