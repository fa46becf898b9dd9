# The layers of the tree: every folder of sources, bottom first, with the
# folders it stands on.  A folder may include its own headers, those of the
# folders it stands on and whatever those may include in turn, and nothing
# else of ours.  cmake/check_layers.cmake checks every #include of the tree
# and every library's link libraries against this table (test
# app_layers_include_downwards); docs/architecture.md draws it.
#
# An entry is "folder:stands-on,stands-on,...".  A folder is a path below the
# top of the tree; a file belongs to the longest folder its path starts
# with.  "tools/*" is every folder below tools/ that has no entry of its
# own, each a folder by itself: tools never include one another.
#
# Test code (a file below a tests/, screen_tests/ or fuzz/ folder) may
# include what its folder may include and the test code of those folders;
# from common upwards also the main program (app/src) with everything below
# it and the program's test kits, since those tests drive the code inside
# the program, as the user reaches it.
set(VT_LAYERS
    # Header-only basics: types and handle conventions, the processor probe,
    # safe file replacement, text and byte helpers.
    "platform/base:"
    # The window layer: system layer, screen backend, application
    # framework, outlines drawn on windows, compound files.
    "platform/win:platform/base"
    # The image layer: image core, operations, file formats.  Never the
    # window layer.
    "platform/image:platform/base"
    # The utility library, and the protocol headers (vtproto/) that tools,
    # libraries and the program agree on.  It draws images into windows, so
    # it stands on both platform layers.
    "common:platform/win,platform/image"
    # The controls (numeric edit and slider, graph): a floor of their own
    # between common and the file library, whose dialogs use the numeric
    # edit.
    "libs/controls:common"
    # The plug-in framework and tool kit of the tool libraries: the settings
    # of common, the numeric edit of the controls, the window layer's
    # framework, and the tables of the vocabulary through which it
    # dispatches the tools' macro commands.
    "libs/pfx:macro/vocabulary"
    # The file library (its dialogs use the numeric edit).
    "imagefile:libs/controls"
    # The sequence player's query entry: asks the main window through the
    # request protocol of common.
    "libs/vtmotn:common"
    # The report interface (report objects registered for the generator):
    # its report commands dispatch through the vocabulary's tables and
    # answer in the macro library's terms.
    "reports:macro/vocabulary"
    # The BASIC engine: nothing of ours but the base headers (its files are
    # replaced through vtbase::SafeFile).
    "macro/engine:platform/base"
    # The macro command library; its control commands drive numeric edits.
    "macro/client:libs/controls"
    # The tools' dispatch tables generated from the vocabulary.
    "macro/vocabulary:macro/client"
    # The area-of-interest and overlay libraries keep their lists and
    # objects in workspace files through the file library's document I/O;
    # the overlay's cancel window is the plug-in framework's.
    "libs/aoi:imagefile"
    "libs/overlay:imagefile,libs/pfx"
    # The data grid: its transfer options browse for the target program
    # with the file library's file dialog.
    "libs/grid:imagefile"
    # The graph window of the tools with one such window per image: the
    # tool kit's host calls, the graph control, and the report interface
    # for the report object of the graph's picture.
    "libs/graphwin:libs/pfx,reports"
    # The macro host and the tools served beside it (insert, overlay plots,
    # demo player, menu editor): the engine only through its C interface
    # (bapi.h, loaded at run time), the file library's dialogs, the grid.
    "macro/host:macro/vocabulary,macro/engine,imagefile,libs/pfx,libs/grid"
    # Device libraries that live among the tools but stand on the window
    # layer and the kit's guarded exports only; the main program links them.
    "tools/TVicHW32:libs/pfx"
    "tools/VTSCD32:libs/pfx"
    # The tools: everything of the floor of macro, imagefile and libs.
    "tools/*:macro/host,libs/aoi,libs/overlay,libs/grid,libs/graphwin,libs/vtmotn,reports"
    # The chart data source protocol: declared with the charts, and the one
    # header of a tool that another tool (the data collector) includes.
    "tools/VtChrt/include:platform/base"
    "tools/VtChrt:macro/host,libs/aoi,libs/overlay,libs/grid,libs/vtmotn,reports,tools/VtChrt/include"
    "tools/VTDATA32:macro/host,libs/aoi,libs/overlay,libs/grid,libs/vtmotn,reports,tools/VtChrt/include"
    # The main program, its folders including downwards only: the model,
    # then the requests, the user interface and the shell (app/src itself).
    "app/src/model:macro/host,libs/aoi,libs/overlay,libs/grid,libs/vtmotn,reports"
    "app/src/requests:app/src/model,tools/TVicHW32,tools/VTSCD32"
    "app/src/ui:app/src/requests"
    "app/src:app/src/ui"
    # Only the program's tests live directly below app/.
    "app:app/src"
    # The benchmarks measure everything.
    "bench:app,tools/*,tools/VtChrt,tools/VTDATA32"
    # Build helpers (the fuzz targets' replay main): nothing of ours.
    "cmake:")

# Left out of the check.
set(VT_LAYERS_UNCHECKED
    # Sample tool trees that the tool-module check is tried on (test data).
    "cmake/tool_module_samples")
