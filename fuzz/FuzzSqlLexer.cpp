// The SQL lexer over any text, in both of its modes: lexing never fails,
// and its tokens cover the text exactly, in order, without overlap, each
// at a depth that a "(" raises and its ")" lowers again. Everything that
// reads or rewrites SQL (the engine's table references, typed values,
// Access brackets) relies on that.

#include "SQLLexer.h"

#include "FuzzSupport.h"

using namespace orvoquery;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool brackets : {false, true}) {
        qsizetype done = 0;
        int depth = 0;
        for (const TSQLToken& token : LexSQL(sql, brackets)) {
            if (token.Start != done || token.End <= token.Start || token.End > sql.size() || token.Depth < 0)
                __builtin_trap();
            // Each token is the one the text holds at its start.
            const TSQLToken alone = SQLTokenAt(sql, token.Start, brackets);
            if (alone.Kind != token.Kind || alone.End != token.End || alone.Unclosed != token.Unclosed)
                __builtin_trap();
            // Only what reaches the text's end can be unclosed.
            if (token.Unclosed && token.End != sql.size())
                __builtin_trap();
            const QStringView text = token.Text(sql);
            if (token.Kind == TSQLTokenKind::Operator && text == u")" && depth > 0)
                --depth;
            if (token.Depth != depth)
                __builtin_trap();
            if (token.Kind == TSQLTokenKind::Operator && text == u"(")
                ++depth;
            if (SQLTokenValue(sql, token).size() > text.size())
                __builtin_trap();
            done = token.End;
        }
        if (done != sql.size())
            __builtin_trap();
    }
    return 0;
}
