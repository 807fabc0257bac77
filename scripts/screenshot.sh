#!/bin/bash
# Takes pictures of the framework showcase (framework/tests/Showcase.cpp) on
# the Wine session's display: the frame with menu, the framework's own bars
# (a docked toolbar, a floating one, the status bar) and splitter views, a
# dialog, the property sheet, the open dialog, the View menu with its radio
# and check marks, the File menu with the recent files and an HTML view (its
# address: Wine has no HTML engine); and of the UI library's
# frame (uilib/tests/UiShowcase.cpp): the cool bar with the menu bar, the
# large toolbar and the animation, the scrolling status bar, and an open menu
# drawn by the cool menus; and of the UI library's docking "Workspace" tab
# bar (uilib/docking/tests/DockingShowcase.cpp), docked at the bottom and floating;
# of the shell file list on a sample folder under the address box showing
# that folder (uilib/shelllist/tests/ShellListShowcase.cpp); and of the application's pieces
# (app/tests/AppShowcase.cpp): the save dialog with its "&Option" button and
# the file-type lists with their icons, the wizard frame on its second page
# and the floating wizard window; of the UI library's trees
# (uilib/tree/tests/TreeShowcase.cpp): folder icons, an item in its own colour
# and font, a drop highlight, a tiled background picture and the shell folder
# tree on a sample folder; of the UI library's explorer frame
# (uilib/frames/tests/ExplorerShowcase.cpp): the shell tree and list on a sample
# folder under the web-browser cool bar, the "Workspace" tab bar, and the
# same with the Edit menu open, the tab bar floating and the address box's
# list dropped; and of a skin
# window built in code
# (skins/tests/SkinShowcase.cpp): shaped by its bitmaps, with every control
# kind (a scrolling title, sliders, a revealed wedge, a pixmap-font time), a
# held button with its toggled panel, and a dragged slider; and of the CD/DVD
# tools' burn-options panel in a host dialog
# (tools/pages/tests/PagesShowcase.cpp), shown and folded away; and of the
# five CD/DVD operation dialogs at work against the simulated engine
# (tools/dialogs/tests/DiscShowcase.cpp); and of the output-format dialog
# and both pages of the MP3 format sheet (tools/format/tests/FormatShowcase.cpp);
# and of the convert, extract and merge wizards' pages with the real
# converter at work (tools/convert/tests/ConvertShowcase.cpp); and of the
# recorder while it records and the compress and uncompress dialogs after
# their work (tools/recorder/tests/MediaToolsShowcase.cpp).
# Each is a PNG
# file. A tool for looking
# at the program, not part of the test suite.
#
#   scripts/screenshot.sh [OUTDIR [PROGRAM...]]   (default build/screenshots,
#                                   every program: kovafx_showcase uilib_showcase
#                                   uilib_list_showcase uilib_docking_showcase
#                                   uilib_tree_showcase uilib_shelllist_showcase
#                                   uilib_explorer_showcase
#                                   kova_app_showcase
#                                   kova_playlist_showcase (the three
#                                   workspace lists: skin picture and playing
#                                   mark, a selection, a cell being edited)
#                                   kova_filecmds_showcase (the select-directory,
#                                   change-time and find dialogs over the
#                                   frame, Find with its matches, the Edit
#                                   menu over a selected file, the folder
#                                   tree's menu, a folder holding a file of a
#                                   204-character name)
#                                   skins_showcase skins_theme_harness: the
#                                   default theme's main window, with its
#                                   equalizer open, and its compact window,
#                                   and its main window from the same
#                                   pictures stored top-down (theme-topdown)
#                                   and with core headers (theme-core);
#                                   skins_player_harness: the player window
#                                   playing a tone with the default theme,
#                                   and the error box of a hostile saved theme;
#                                   kova_tools_showcase kova_disc_showcase
#                                   kova_format_showcase
#                                   kova_burn_showcase
#                                   kova_convert_showcase
#                                   kova_media_tools_showcase)
#
# Needs ffmpeg; builds the showcase when it is missing.
set -eu

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/env.sh"
out="${1:-$KOVA_BUILD/screenshots}"
mkdir -p "$out"
programs=(kovafx_showcase uilib_showcase uilib_list_showcase uilib_docking_showcase uilib_tree_showcase uilib_shelllist_showcase uilib_explorer_showcase kova_app_showcase kova_options_showcase kova_playlist_showcase kova_filecmds_showcase skins_showcase skins_theme_harness skins_player_harness kova_tools_showcase kova_disc_showcase kova_format_showcase kova_burn_showcase kova_convert_showcase kova_media_tools_showcase)
[ $# -gt 1 ] && programs=("${@:2}")

if ! command -v ffmpeg >/dev/null; then
  echo "screenshot: ffmpeg is missing (apt-get install ffmpeg)" >&2
  exit 1
fi

arch="$(kova_test_arch)"
wine_flag=()
if [ "$arch" = x86_64 ]; then
  wine_flag=(--win64)
fi
bin="$KOVA_BUILD/$arch/bin"
for program in "${programs[@]}"; do
  if [ ! -f "$bin/$program.exe" ]; then
    kova_build_windows_targets "$arch" "$program" >/dev/null
  fi
done

# The display the session uses: its own Xvfb, or the caller's DISPLAY.
"$root/scripts/kova-wine" "${wine_flag[@]}" --start
state="$("$root/scripts/kova-wine" "${wine_flag[@]}" --state)"
if [ -f "$state/display" ]; then
  display="$(cat "$state/display")"
else
  display="${DISPLAY:?no display}"
fi

# The frame sits at (40, 30), 760 by 520; its dialogs lie over it, so the
# picture is that corner of the screen (880 by 640, or KOVA_SHOT_WIDTH by
# KOVA_SHOT_HEIGHT for a dialog beside the frame), read as the display shows it
# (kova_grab in env.sh says why not by xwd).
picture() {
  kova_grab "$display" 0 0 "${KOVA_SHOT_WIDTH:-880}" "${KOVA_SHOT_HEIGHT:-640}" "$1"
}

# shoot EXE PICTURE SHOT [ARG...]: runs the program once, as EXE SHOT MARKER
# ARG..., and takes PICTURE.png once it has made MARKER.
shoot() {
  local name="$1" png="$2" shot="$3" marker pid
  shift 3
  marker="$(mktemp -u /tmp/kova-showcase.XXXXXX)"
  "$root/scripts/kova-wine" "${wine_flag[@]}" "$bin/$name.exe" "$shot" "Z:${marker//\//\\}" "$@" &
  pid=$!
  for _ in $(seq 300); do
    [ -f "$marker" ] && break
    sleep 0.1
  done
  if [ -f "$marker" ]; then
    picture "$out/$png.png"
    echo "screenshot: $out/$png.png"
  else
    echo "screenshot: $name never showed $png" >&2
  fi
  rm -f "$marker"
  wait "$pid" || true
}

# photograph EXE SHOT...: runs the program once per picture.
photograph() {
  local name="$1" shot
  shift
  for shot in "$@"; do
    shoot "$name" "$shot" "$shot"
  done
}

# theme_variant FORM OUT: the default theme beside the programs rewritten
# into OUT (a tar.gz), every bitmap holding the same picture in another of the
# forms a theme may carry. FORM "topdown": rows stored from the top (negative
# height), in 24, 32 and 8 bits by turns; "core": the old 12-byte core header
# with its 3-byte colour table, in 8, 4 or 1 bits, the fewest that hold the
# bitmap's colours. The picture is the default theme's, so the photograph is
# compared with theme-main's: a bitmap read the wrong way up or with the wrong
# table shows at once.
theme_variant() {
  python3 - "$bin/layout/Kova.dat" "$1" "$2" <<'PY'
import io, struct, sys, tarfile

source, form, target = sys.argv[1:4]

def pixels(data):
    """The picture of an uncompressed 24-bit bitmap: width, height, rows of
    (b, g, r) from the top."""
    offset = struct.unpack_from('<I', data, 10)[0]
    size, width, height, _, bits, compression = struct.unpack_from('<IiiHHI', data, 14)
    if size != 40 or bits != 24 or compression != 0:
        sys.exit(f'theme_variant: expected 24-bit bitmaps in {source}')
    stride = (width * 3 + 3) & ~3
    rows = []
    for r in range(abs(height)):
        start = offset + r * stride
        rows.append([tuple(data[start + 3 * x:start + 3 * x + 3]) for x in range(width)])
    if height > 0:
        rows.reverse()
    return width, abs(height), rows

def packed(indices, bits):
    """One row of palette indices at 1, 4 or 8 bits, padded to 4 bytes."""
    out, acc, used = bytearray(), 0, 0
    for i in indices:
        acc = (acc << bits) | i
        used += bits
        if used == 8:
            out.append(acc)
            acc, used = 0, 0
    if used:
        out.append(acc << (8 - used))
    while len(out) % 4:
        out.append(0)
    return bytes(out)

def direct(rows, bits):
    out = []
    for row in rows:
        line = b''.join(bytes(p) + (b'\xff' if bits == 32 else b'') for p in row)
        out.append(line + b'\0' * (-len(line) % 4))
    return out

def bmp(header, table, lines):
    body = header + table + b''.join(lines)
    return b'BM' + struct.pack('<IHHI', 14 + len(body), 0, 0, 14 + len(header) + len(table)) + body

def rewrite(data, turn):
    width, height, rows = pixels(data)
    colours = sorted({p for row in rows for p in row})
    if form == 'topdown':
        bits = (24, 32, 8)[turn % 3]
        if bits == 8 and len(colours) > 256:
            bits = 24
        if bits == 8:
            index = {c: i for i, c in enumerate(colours)}
            table = b''.join(bytes(c) + b'\0' for c in colours)
            lines = [packed([index[p] for p in row], 8) for row in rows]
        else:
            table, lines = b'', direct(rows, bits)
        header = struct.pack('<IiiHHIIiiII', 40, width, -height, 1, bits, 0, 0, 2835, 2835,
                             len(colours) if bits == 8 else 0, 0)
        return bmp(header, table, lines), f'top-down {bits} bits'
    bits = 1 if len(colours) <= 2 else 4 if len(colours) <= 16 else 8
    if len(colours) > 256:
        sys.exit('theme_variant: a bitmap of more than 256 colours has no core form')
    index = {c: i for i, c in enumerate(colours)}
    table = b''.join(bytes(c) for c in colours) + b'\0\0\0' * ((1 << bits) - len(colours))
    lines = [packed([index[p] for p in row], bits) for row in reversed(rows)]
    header = struct.pack('<IHHHH', 12, width, height, 1, bits)
    return bmp(header, table, lines), f'core header {bits} bits, {len(colours)} colours'

with tarfile.open(source) as theme, tarfile.open(target, 'w:gz') as out:
    turn = 0
    for member in theme.getmembers():
        data = theme.extractfile(member).read() if member.isfile() else None
        if data is not None and member.name.lower().endswith('.bmp'):
            data, how = rewrite(data, turn)
            turn += 1
            print(f'theme_variant: {member.name}: {how}')
        if data is not None:
            member.size = len(data)
            out.addfile(member, io.BytesIO(data))
        else:
            out.addfile(member)
PY
}

for program in "${programs[@]}"; do
  case "$program" in
    kovafx_showcase) photograph kovafx_showcase frame dialog sheet open menu recent html ;;
    uilib_showcase) photograph uilib_showcase coolbar popup ;;
    uilib_list_showcase) photograph uilib_list_showcase lists ;;
    uilib_docking_showcase) photograph uilib_docking_showcase tabbar tabfloat ;;
    uilib_tree_showcase) photograph uilib_tree_showcase trees ;;
    uilib_shelllist_showcase) photograph uilib_shelllist_showcase shelllist shelllist-sorted ;;
    uilib_explorer_showcase) photograph uilib_explorer_showcase explorer explorer-menu explorer-float explorer-address ;;
    kova_app_showcase) photograph kova_app_showcase save types wizard wizard-extract wizard-merge float cdmenu mediamenu ;;
    kova_options_showcase)
      photograph kova_options_showcase options-explorer options-player options-misc guide language tip credits ;;
    kova_playlist_showcase) photograph kova_playlist_showcase playlist favorites burning ;;
    kova_filecmds_showcase)
      photograph kova_filecmds_showcase selectdir timestamp editmenu treemenu longname
      KOVA_SHOT_WIDTH=1280 KOVA_SHOT_HEIGHT=700 photograph kova_filecmds_showcase find ;;
    skins_showcase) photograph skins_showcase skin pressed dragged ;;
    skins_theme_harness)
      photograph skins_theme_harness theme-main theme-equalizer theme-compact
      variants="$(mktemp -d /tmp/kova-theme-variants.XXXXXX)"
      for form in topdown core; do
        theme_variant "$form" "$variants/$form.tgz"
        shoot skins_theme_harness "theme-$form" theme-main "Z:${variants//\//\\}\\$form.tgz"
      done
      rm -rf "$variants" ;;
    skins_player_harness) photograph skins_player_harness player-playing player-error ;;
    kova_tools_showcase) photograph kova_tools_showcase options folded ;;
    kova_disc_showcase) photograph kova_disc_showcase info blank copy image rip ;;
    kova_format_showcase) photograph kova_format_showcase format mp3-basic mp3-id3 ;;
    kova_burn_showcase) photograph kova_burn_showcase iso music music-options data data-options ;;
    kova_convert_showcase)
      photograph kova_convert_showcase convert convlist convprogress extract extractprogress merge mergeprogress ;;
    kova_media_tools_showcase) photograph kova_media_tools_showcase record compress uncompress ;;
  esac
done
