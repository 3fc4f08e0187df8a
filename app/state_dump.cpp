/*
 * Turns the state of the world's view and of the shell into one JSON object and writes it to a
 * file. WriteStateDump has WriteDump build the whole text in a memory stream, with the small
 * helpers adding strings, vectors, matrices and figures in place. Only a text that was built
 * completely is handed to WriteWholeFile, so running out of memory midway leaves the target path
 * untouched.
 */
#include "app/state_dump.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/settings/file_replace.h"
#include "render/gl_context.h"
#include "render/gl_renderer.h"
#include "world/body_view.h"
#include "session/state_writer.h"

namespace {

/// A JSON string: a path may hold quotes, backslashes or control characters.
void WriteJsonString(std::FILE* f, const char* text) {
    std::fputc('"', f);
    for (const char* c = text; *c; ++c) {
        // Bytes of UTF-8 text are negative where char is signed and would pass the test for
        // control characters; as unsigned they are 128 or more and are copied unchanged.
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u == '"' || u == '\\') {
            std::fputc('\\', f);
            std::fputc(u, f);
        } else if (u < 0x20) {
            std::fprintf(f, "\\u%04x", u);
        } else {
            std::fputc(u, f);
        }
    }
    std::fputc('"', f);
}

void WriteVector(std::FILE* f, const CVector& v) { std::fprintf(f, "[%.9g, %.9g, %.9g]", v.x, v.y, v.z); }

// Seventeen significant digits let a reader get the same double back. The separator precedes each
// value but the first, so a count of 0 gives [].
void WriteDoubles(std::FILE* f, const double* values, int count) {
    std::fputc('[', f);
    for (int i = 0; i < count; ++i) std::fprintf(f, "%s%.17g", i ? ", " : "", values[i]);
    std::fputc(']', f);
}

void WriteFigure(std::FILE* f, const CBodyView& view, const CBody& body) {
    std::fputs("{\"points\": [\n", f);
    for (int k = 0; k < kPointCount; ++k) {
        const CBodyPoint& p = body.points[k];
        std::fputs("    {", f);
        // Leaves the point's object open, so that "window" can follow as its last field.
        WritePointFields(f, k, p);
        std::fputs(", \"window\": ", f);
        WriteVector(f, view.ProjectToWindow(p.position));
        // JSON allows no comma after the last element, so the point at kPointCount - 1 gets none.
        std::fprintf(f, "}%s\n", k + 1 < kPointCount ? "," : "");
    }
    std::fputs("  ]}", f);
}

void WriteDump(std::FILE* f, const CBodyView& view, const CDumpContext& context) {
    const int viewTop = context.viewTop;
    const CUiDumpState& ui = context.ui;
    std::fprintf(f, "{\"sequence\": %ld, \"frameCount\": %lld, \"modalOpen\": %d, \"replaying\": %d, ",
                 context.sequence, static_cast<long long>(view.frameCount), context.modalOpen ? 1 : 0,
                 context.replaying ? 1 : 0);
    // Continues the object right after a comma and has to end with one, since "pickHit" follows
    // without its own.
    WriteWorldFields(f, view, context.ticks);
    std::fputc('\n', f);
    std::fprintf(f, " \"pickHit\": %d, \"viewTop\": %d, \"viewWidth\": %d, \"viewHeight\": %d, \"glContexts\": %d,\n",
                 view.pickHit ? 1 : 0, viewTop, view.viewWidth, view.viewHeight, GlContextsCreated());
    // The last pointer position the view saw lets a test wait for the program to catch up.
    std::fprintf(f, " \"lastMouse\": [%d, %d],\n", view.lastMouse.x, view.lastMouse.y);
    // An empty name leaves both network keys out; the pointer itself must not be null.
    if (*context.network) {
        std::fprintf(f, " \"network\": \"%s\", \"networkPort\": %d,\n", context.network, context.networkPort);
    }
    // The shell's side: a test sends a key and waits until the UI has taken it and shows what it should.
    std::fprintf(f, " \"modal\": \"%s\", \"menuOpen\": %d, \"textField\": %d, \"framesOwed\": %d,\n", ui.modal,
                 ui.menuOpen ? 1 : 0, ui.textField ? 1 : 0, ui.framesOwed ? 1 : 0);
    // The export state is printed unescaped and so must be a plain word; the path goes through
    // WriteJsonString.
    std::fprintf(f, " \"export\": \"%s\", \"exportPath\": ", context.exportState);
    WriteJsonString(f, context.exportPath.c_str());
    std::fputs(",\n", f);
    std::fprintf(f, " \"keyEvents\": %ld, \"textChars\": %ld, \"pointer\": [%d, %d],\n", ui.keyEvents, ui.textChars,
                 ui.pointer[0], ui.pointer[1]);
    std::fprintf(f, " \"paused\": %d, \"overlay\": %d, \"fullscreen\": %d, \"zoom\": %.9g, \"signs\": \"%s\", \"note\": ",
                 ui.paused ? 1 : 0, ui.overlay ? 1 : 0, ui.fullscreen ? 1 : 0, static_cast<double>(view.viewZoom),
                 ui.signs);
    WriteJsonString(f, ui.note);
    std::fprintf(f, ", \"disabledItems\": %d,\n", ui.disabledItems);
    std::fputs(" \"cameraEye\": ", f);
    WriteVector(f, view.cameraEye);
    std::fputs(",\n \"modelView\": ", f);
    WriteDoubles(f, view.modelViewMatrix, 16);
    std::fputs(",\n \"projection\": ", f);
    WriteDoubles(f, view.projectionMatrix, 16);
    std::fprintf(f, ",\n \"viewport\": [%d, %d, %d, %d],\n \"figures\": [\n  ", view.viewport[0],
                 view.viewport[1], view.viewport[2], view.viewport[3]);
    WriteFigure(f, view, view.bodies[0]);
    std::fputs(",\n  ", f);
    WriteFigure(f, view, view.bodies[1]);
    std::fputs("\n]}\n", f);
}

}  // namespace

// Returns false with the reason in error, either from here when memory runs out or from
// WriteWholeFile.
bool WriteStateDump(const std::string& path, const CBodyView& view, const CDumpContext& context,
                    std::string& error) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    if (!f) {
        error = path + ": no memory for the state";
        return false;
    }
    WriteDump(f, view, context);
    // The stream sets buffer and size for good only when it is closed, so the text is read after
    // this; a failed close means the text may be incomplete.
    const bool built = std::fclose(f) == 0;
    const std::string text(buffer, built ? size : 0);
    // The stream's buffer comes from malloc and belongs to the caller; it is freed here, after the
    // copy, for both outcomes.
    std::free(buffer);
    if (!built) {
        error = path + ": no memory for the state";
        return false;
    }
    // A snapshot for a reader now, not kept through a power cut: no sync.
    return WriteWholeFile(path, text, false, error);
}
