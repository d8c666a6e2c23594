# One chapter of the handbook as an HTML page:
#   cmake -DCMARK=cmark-gfm -DSOURCE=chapter.md -DPAGE=chapter.html -P HandbookPage.cmake
# The page's title is the chapter's first heading; links to NAME.md become
# NAME.html (README.md the index).
execute_process(COMMAND ${CMARK} --extension table --extension autolink --extension strikethrough ${SOURCE}
                OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmark-gfm failed on ${SOURCE}")
endif()
string(REPLACE "href=\"README.md" "href=\"index.html" body "${body}")
string(REGEX REPLACE "href=\"([0-9A-Za-z_-]+)\\.md" "href=\"\\1.html" body "${body}")
file(STRINGS ${SOURCE} headings REGEX "^# ")
list(GET headings 0 title)
string(REGEX REPLACE "^# " "" title "${title}")
get_filename_component(name ${SOURCE} NAME_WE)
set(back "<p class=\"nav\"><a href=\"index.html\">Inhalt</a></p>\n")
if(name STREQUAL "README")
  set(back "")
endif()
file(WRITE ${PAGE}
     "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
     "<title>${title} – zPA-Handbuch</title>\n"
     "<style>body{max-width:62em;margin:2em auto;padding:0 1em;font-family:sans-serif;line-height:1.5}"
     "img{max-width:100%;border:1px solid #888}table{border-collapse:collapse}"
     "td,th{border:1px solid #bbb;padding:.2em .5em;vertical-align:top}"
     "pre{background:#f4f4f4;padding:.5em;overflow-x:auto}.nav{font-size:90%}</style>\n"
     "</head>\n<body>\n${back}${body}${back}</body>\n</html>\n")
