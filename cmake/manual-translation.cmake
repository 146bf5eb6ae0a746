# The Indonesian manual page, run by the build as a script (cmake -P):
#   -DACTION=translate  holds a copy of the translations (packaging/po/id.po)
#                       against the English page's source: when a paragraph
#                       is new or has changed since it was translated (its
#                       entry fuzzy, or still beside its old English text),
#                       it stops, naming the paragraphs and the command that
#                       brings the translations up to date; otherwise it
#                       writes the translated page OUTPUT with the same
#                       figures as the English page's (each given as
#                       -DNAME=VALUE, for the page's @NAME@);
#   -DACTION=update     merges the English page's paragraphs into
#                       packaging/po/id.po itself, marking the changed ones
#                       fuzzy (their old English text beside them) and
#                       adding the new ones untranslated.
# Both run po4a with packaging/po/po4a.cfg. The figures stay out of the
# translations: po4a translates the page's source, placeholders and all,
# and the translated source is configured as the English one is.
# Also given: PO4A, MSGATTRIB, SOURCE_DIR and WORK (a folder of the build's).
set(master ${SOURCE_DIR}/packaging/biaya-warnet.1.in)
set(translations ${SOURCE_DIR}/packaging/po/id.po)
set(update_command "cmake --build build --target update-manual-translation")

# po4a_run(PO TRANSLATED OPTION...): po4a on the map, its output shown only
# when it fails.
function(po4a_run po translated)
  execute_process(COMMAND ${PO4A} --force ${ARGN}
      --variable master=${master} --variable po=${po} --variable pot=${WORK}/biaya-warnet.1.pot
      --variable translated=${translated} --variable addendum=${SOURCE_DIR}/packaging/po/id.add
      ${SOURCE_DIR}/packaging/po/po4a.cfg
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "po4a failed:\n${output}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${WORK})
if(ACTION STREQUAL "update")
  po4a_run(${translations} ${WORK}/unused.1.in --no-translations --porefs never)
  message(STATUS "Updated ${translations}: translate the entries marked fuzzy or left "
                 "empty, then remove their fuzzy marks and their old English text "
                 "(the #| lines).")
  return()
endif()

# The check works on a copy, with each paragraph's line in the English
# source, so that the build never writes into the sources.
set(copy ${WORK}/id.po)
set(translated ${WORK}/biaya-warnet.id.1.in)
file(COPY_FILE ${translations} ${copy})
file(REMOVE ${translated})

# A translation that still has beside it the English text it was made from
# (the update's #| lines, left when only the fuzzy mark was removed) is of
# that old text: it is marked fuzzy again in the copy, before po4a, which
# would drop those lines from an entry not marked.
execute_process(COMMAND ${MSGATTRIB} --no-fuzzy --no-obsolete --no-wrap ${translations}
  OUTPUT_VARIABLE entries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msgattrib could not read ${translations}")
endif()
string(REPLACE ";" "@SEMICOLON@" entries "${entries}")
# The old text's lines, then the entry's English text (a block of lines
# continues on lines that start with a quote).
string(REGEX MATCHALL "(#\\|[^\n]*\n)+msgid [^\n]*(\n\"[^\n]*)*" stale "${entries}")
if(stale)
  list(TRANSFORM stale REPLACE "^(#\\|[^\n]*\n)+" "")
  list(JOIN stale "\nmsgstr \"\"\n\n" stale)
  string(REPLACE "@SEMICOLON@" ";" stale "${stale}")
  file(WRITE ${WORK}/stale.po "${stale}\nmsgstr \"\"\n")
  execute_process(COMMAND ${MSGATTRIB} --set-fuzzy --only-file=${WORK}/stale.po -o ${copy} ${copy}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "msgattrib could not mark the entries of ${WORK}/stale.po in ${copy}")
  endif()
endif()
po4a_run(${copy} ${translated} --porefs full)

# Changed paragraphs are the fuzzy ones, new paragraphs the untranslated.
set(behind "")
foreach(kind --only-fuzzy --untranslated)
  execute_process(COMMAND ${MSGATTRIB} ${kind} --no-obsolete --no-wrap ${copy}
    OUTPUT_VARIABLE entries RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "msgattrib could not read ${copy}")
  endif()
  # One entry a list item: its reference and its English text.
  string(REPLACE ";" "\\;" entries "${entries}")
  string(REGEX REPLACE "\n\n" ";" entries "${entries}")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "#: [^\n]*/([^/\n]+):([0-9]+)" OR NOT entry MATCHES "\nmsgid \"([^\n]*)\"")
      continue()  # the header
    endif()
    # po4a's line is where the paragraph ends, or the heading's own.
    string(REGEX MATCH "#: [^\n]*/([^/\n]+):([0-9]+)" where "${entry}")
    set(where "${CMAKE_MATCH_1} near line ${CMAKE_MATCH_2}")
    # The English text's start (a block of lines starts on the line after).
    string(REGEX MATCH "\nmsgid \"\"?\n?\"?([^\n]*)\"" text "${entry}")
    string(SUBSTRING "${CMAKE_MATCH_1}" 0 72 text)
    if(kind STREQUAL "--untranslated")
      set(state "new")
    else()
      set(state "changed")
    endif()
    string(APPEND behind "  packaging/${where} (${state}): ${text}\n")
  endforeach()
endforeach()
if(NOT behind STREQUAL "")
  message(FATAL_ERROR "The Indonesian manual page is behind the English one. These paragraphs "
    "of the English page have no up-to-date translation in packaging/po/id.po:\n${behind}"
    "Run `${update_command}`, translate the entries it marks fuzzy or leaves "
    "empty in packaging/po/id.po (removing the fuzzy marks and the old English "
    "text, the #| lines, beside them), and build again.")
endif()
if(NOT EXISTS ${translated})
  message(FATAL_ERROR "po4a wrote no ${translated}, though every paragraph is translated")
endif()

configure_file(${translated} ${OUTPUT} @ONLY)
