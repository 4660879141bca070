# Third-party libraries, each behind an interface target of ours so that an
# executable can take them as static archives instead of shared objects: a
# process that maps some twenty shared libraries spends several milliseconds
# in the dynamic loader before main, as long as a short command takes in all.
# An executable whose QV_STATIC_DEPENDENCIES property is on (qvpdf-tool) links
# the archives; one whose QV_STATIC_OWN_DEPENDENCIES property is on (qvpdf)
# links the archives of the libraries Qt does not load itself, and Qt's
# shared ones (a second copy of fontconfig or FreeType beside Qt's would read
# the fonts twice); every other target, the shared libraries.
set(QV_STATIC_EVERY "$<BOOL:$<TARGET_PROPERTY:QV_STATIC_DEPENDENCIES>>")
set(QV_STATIC_OWN "$<AND:$<NOT:${QV_STATIC_EVERY}>,$<BOOL:$<TARGET_PROPERTY:QV_STATIC_OWN_DEPENDENCIES>>>")
set(QV_STATIC_LINK "$<OR:${QV_STATIC_EVERY},${QV_STATIC_OWN}>")

# qv_dependency(<name> <imported targets...>): qv_dep_<name>, the shared
# libraries (and their headers) for the targets that do not link statically.
function(qv_dependency name)
  add_library(qv_dep_${name} INTERFACE)
  foreach(target ${ARGN})
    target_link_libraries(qv_dep_${name} INTERFACE "$<$<NOT:${QV_STATIC_LINK}>:${target}>")
    # The headers are wanted either way.
    target_include_directories(qv_dep_${name} SYSTEM INTERFACE
                               "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
    target_compile_definitions(qv_dep_${name} INTERFACE
                               "$<TARGET_PROPERTY:${target},INTERFACE_COMPILE_DEFINITIONS>")
  endforeach()
endfunction()

# qv_static_dependencies(<archive names...> [QT_LOADS <names...>]): qv_dep_static,
# the archives in link order (a user before what it uses), for the
# executables that link statically. The names after QT_LOADS are among the
# archives too: libraries Qt's own libraries load, which the application
# takes shared, after its archives. Without every archive, every program
# links the shared libraries.
function(qv_static_dependencies)
  cmake_parse_arguments(ARG "" "" "QT_LOADS" ${ARGN})
  add_library(qv_dep_static INTERFACE)
  set(archives "")
  set(own "")
  foreach(name ${ARG_UNPARSED_ARGUMENTS})
    find_library(QV_ARCHIVE_${name} NAMES lib${name}.a)
    if(NOT QV_ARCHIVE_${name})
      message(STATUS "lib${name}.a missing: every program links the shared libraries")
      set(QV_STATIC_LINK "0" PARENT_SCOPE)
      return()
    endif()
    list(APPEND archives "${QV_ARCHIVE_${name}}")
    if(NOT name IN_LIST ARG_QT_LOADS)
      list(APPEND own "${QV_ARCHIVE_${name}}")
    endif()
  endforeach()
  foreach(name ${ARG_QT_LOADS})
    list(APPEND own "-l${name}")
  endforeach()
  list(APPEND archives Threads::Threads dl m)
  list(APPEND own Threads::Threads dl m)
  list(JOIN archives "$<SEMICOLON>" every)
  list(JOIN own "$<SEMICOLON>" application)
  target_link_libraries(qv_dep_static INTERFACE "$<${QV_STATIC_EVERY}:${every}>"
                                                "$<${QV_STATIC_OWN}:${application}>")
endfunction()

# qv_opened_at_run_time(<name> <imported target>): qv_dep_<name>, the headers
# of a library the program opens itself (dlopen) when it first needs it.
function(qv_opened_at_run_time name target)
  add_library(qv_dep_${name} INTERFACE)
  target_include_directories(qv_dep_${name} SYSTEM INTERFACE
                             "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
  target_link_libraries(qv_dep_${name} INTERFACE ${CMAKE_DL_LIBS})
endfunction()
