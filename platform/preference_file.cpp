/*
 * Reads and rewrites preferences in the INI form QSettings uses, keeping each value in a section
 * named after its kind. Bytes go through parse into a Document of raw entries plus a map of
 * decoded Values; put edits the Document and serialize turns it back into bytes. read only loads,
 * and skips even that when the file's identity is the known one. write takes the directory lock,
 * loads the file again, applies the queued changes to what it finds and renames a finished copy
 * into place. A short process-wide list of identities lets a later write tell this process's own
 * files from those somebody else changed.
 */
#include "preference_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#include "durable_files.h"

namespace orbelin::platform::preference_file {

namespace {

// Indexed by the Value variant's index in sectionOf, so the order has to follow the variant's
// alternatives. parse visits the sections in this order too.
const QByteArray kindSections[] = {"bool", "int", "text"};

// --- keys, as QSettings escapes them ---------------------------------------

QByteArray escapedKey(const QString &key)
{
    // Letters, digits, "_", "-" and "." stay; everything else becomes ASCII escapes, so the result
    // holds no "=" or space that could upset the line. A space gives "%20", U+00E9 gives "%E9" and
    // U+20AC gives "%U20AC".
    QByteArray out;
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        // A plain "/" turns into a backslash, while a real backslash falls through to the hex
        // branch as "%5C"; unescapedKey can therefore tell them apart.
        if (ch == u'/')
            out += '\\';
        else if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9')
                 || ch == u'_' || ch == u'-' || ch == u'.')
            out += char(ch);
        else if (ch <= 0xFF)
            out += '%' + QByteArray::number(ch, 16).rightJustified(2, '0').toUpper();
        else
            out += "%U" + QByteArray::number(ch, 16).rightJustified(4, '0').toUpper();
    }
    return out;
}

// Reverses escapedKey. Malformed escapes are kept as text, so no key makes it fail.
QString unescapedKey(const QByteArray &raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char ch = raw[i];
        if (ch == '\\') {
            out += u'/';
        } else if (ch == '%') {
            // "%U" announces four hex digits, a bare "%" two; from is the index of the first
            // digit.
            const bool wide = i + 1 < raw.size() && raw[i + 1] == 'U';
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype from = i + (wide ? 2 : 1);
            bool ok = false;
            const uint code = raw.mid(from, digits).toUInt(&ok, 16);
            // mid() returns fewer characters near the end of the key, and "4" alone would still
            // convert, so the length is checked as well: a key ending in "%4" keeps those two
            // characters.
            if (ok && raw.mid(from, digits).size() == digits) {
                out += QChar(char16_t(code));
                // Stops on the last digit because the loop's ++i steps past it: for "%20b", from
                // is 1 and i becomes 2, so "b" comes next.
                i = from + digits - 1;
            } else {
                out += u'%';
            }
        } else {
            out += QChar::fromLatin1(ch);
        }
    }
    return out;
}

// --- values, as QSettings quotes and escapes a text --------------------------

bool isHexDigit(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// Gives the text after "=" for a string, such that decoded() returns the same string. Taken by
// value because the "@" forms below change it first.
QByteArray escapedText(QString text)
{
    // A leading "@" marks a special form to the reader, so a plain text starting with one gets a
    // second: "@home" is stored as "@@home". A text with a null character is wrapped in
    // "@String(…)" instead.
    if (text.contains(QChar::Null))
        text = QStringLiteral("@String(") + text + u')';
    else if (text.startsWith(u'@'))
        text.prepend(u'@');
    // QSettings writes the forms it decodes itself with escapes only.
    const bool raw8 = !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@String("))
                        || text.startsWith(QLatin1String("@Variant(")));
    QByteArray out;
    QString run; // characters written as they are, in UTF-8
    // Pending plain characters go out before the escape, which keeps the order. Converting whole
    // runs also keeps surrogate pairs together for the UTF-8 encoding.
    const auto put = [&](const QByteArray &escape) {
        out += run.toUtf8();
        run.clear();
        out += escape;
    };
    bool quote = false;
    // Set after "\0" and "\x…", whose digits have no fixed length: a hex digit right behind would
    // be read as part of the escape.
    bool escapeNextIfDigit = false;
    for (const QChar c : std::as_const(text)) {
        const char16_t ch = c.unicode();
        if (ch == u';' || ch == u',' || ch == u'=')
            quote = true;
        // U+0001 followed by "f" is written "\x1\x66"; "\x1f" would read back as the single
        // character U+001F. The flag stays set, so a further hex digit is escaped too.
        if (escapeNextIfDigit && isHexDigit(ch)) {
            put("\\x" + QByteArray::number(ch, 16));
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case u'\0': put("\\0"); escapeNextIfDigit = true; break;
        case u'\a': put("\\a"); break;
        case u'\b': put("\\b"); break;
        case u'\f': put("\\f"); break;
        case u'\n': put("\\n"); break;
        case u'\r': put("\\r"); break;
        case u'\t': put("\\t"); break;
        case u'\v': put("\\v"); break;
        case u'"': put("\\\""); break;
        case u'\\': put("\\\\"); break;
        default:
            if (ch <= 0x1F || (ch >= 0x7F && !raw8)) {
                put("\\x" + QByteArray::number(ch, 16));
                escapeNextIfDigit = true;
            } else {
                run += c;
            }
        }
    }
    // Writes out the run still pending after the last escape.
    put({});
    // Unquoted, a space at either end would be trimmed by the reader, a comma would split the
    // value into a list, and ";" and "=" are quoted as well. Thus "a=b" is stored with quotes
    // around it.
    if (quote || out.startsWith(' ') || out.endsWith(' ')) {
        out.prepend('"');
        out += '"';
    }
    return out;
}

// A value as QSettings reads it: one text, a list of them (commas outside
// quotes), or a kind of its own ("@ByteArray(…)" and the like).
struct Decoded {
    // text is meaningful for Text and list for List; Other carries neither.
    enum { Text, List, Other } kind = Text;
    QString text;
    QStringList list;
};

// Characters before limit are kept even when blank, because they came from an escape. With "a", an
// escaped tab and two plain spaces, limit is 2 and only the two spaces go.
void chopTrailingSpaces(QString &text, qsizetype limit)
{
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
}

// The pieces of a value, unquoted and unescaped.
std::pair<QStringList, bool> unescapedPieces(QByteArrayView raw)
{
    // One pass over the bytes; the bool returned tells whether an unquoted comma was seen. At
    // least one piece comes back, also for an empty value. "a, b" gives "a" and "b" with true, and
    // the same text in quotes gives one piece with false.
    QStringList pieces;
    QString current;
    QByteArray run; // UTF-8 not yet decoded
    bool quoted = false;
    bool inQuotes = false;
    bool isList = false;
    qsizetype chopLimit = 0;
    // Raw bytes are gathered and decoded together, since decoding them one at a time would break
    // multi-byte characters. It has to run before anything else is added to current.
    const auto flush = [&] {
        current += QString::fromUtf8(run);
        run.clear();
    };
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'))
            ++i;
    };
    skipSpaces();
    while (i < raw.size()) {
        const char ch = raw[i];
        if (ch == '\\') {
            flush();
            ++i;
            // A backslash that ends the value adds nothing.
            if (i >= raw.size())
                break;
            const char e = raw[i++];
            static const char codes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'},
                                            {'t', '\t'}, {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''},
                                            {'\\', '\\'}};
            bool named = false;
            for (const auto &code : codes) {
                if (e == code[0]) {
                    current += QLatin1Char(code[1]);
                    named = true;
                    break;
                }
            }
            // Takes every hex digit that follows and keeps the low 16 bits. A letter that is
            // neither named, "x" nor an octal digit is consumed without adding a character.
            if (!named && e == 'x') {
                char16_t value = 0;
                while (i < raw.size() && isHexDigit(char16_t(raw[i])))
                    value = char16_t(value * 16 + QByteArray(1, raw[i++]).toUInt(nullptr, 16));
                current += QChar(value);
            } else if (!named && e >= '0' && e <= '7') {
                // Octal, with any number of digits: "\101" goes 1, 8, 65 and yields "A".
                char16_t value = char16_t(e - '0');
                while (i < raw.size() && raw[i] >= '0' && raw[i] <= '7')
                    value = char16_t(value * 8 + (raw[i++] - '0'));
                current += QChar(value);
            }
            // Whatever stands in current up to here is protected from the trimming of trailing
            // blanks.
            chopLimit = current.size();
        } else if (ch == '"') {
            flush();
            ++i;
            // A quote anywhere in the piece turns the trimming off for it, so blanks inside the
            // quotes survive; those after the closing quote are skipped just below.
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipSpaces();
        } else if (ch == ',' && !inQuotes) {
            flush();
            if (!quoted)
                chopTrailingSpaces(current, chopLimit);
            // Each comma closes a piece and resets the per-piece state, so a value ending in a
            // comma gets an empty last piece.
            isList = true;
            pieces.append(current);
            current.clear();
            chopLimit = 0;
            quoted = false;
            ++i;
            skipSpaces();
        } else {
            run += ch;
            ++i;
        }
    }
    flush();
    if (!quoted)
        chopTrailingSpaces(current, chopLimit);
    // Appended without a condition, which is what lets decoded() take pieces.front() of any value.
    pieces.append(current);
    return {pieces, isList};
}

// QSettings' own forms of a text: "@@…" is a text beginning with "@",
// "@String(…)" a text, "@Invalid()" and the other forms other kinds.
std::optional<QString> textOf(const QString &piece)
{
    // Returns nullopt for a form that is no text. An unknown "@" form, such as "@home" written by
    // hand, is taken as it stands.
    if (!piece.startsWith(u'@'))
        return piece;
    if (piece.endsWith(u')')) {
        // Drops the eight characters of "@String(" and the closing parenthesis.
        if (piece.startsWith(QLatin1String("@String(")))
            return piece.sliced(8).chopped(1);
        for (const char *form : {"@ByteArray(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
            if (piece.startsWith(QLatin1String(form)))
                return std::nullopt;
        if (piece == QLatin1String("@Invalid()"))
            return std::nullopt;
    }
    if (piece.startsWith(QLatin1String("@@")))
        return piece.sliced(1);
    return piece;
}

// A value without an unquoted comma goes through textOf. In a list, "@@" loses one "@", and a
// piece with a single "@" makes the whole value Other.
Decoded decoded(const QByteArray &raw)
{
    auto [pieces, isList] = unescapedPieces(raw);
    Decoded value;
    if (!isList) {
        const std::optional<QString> text = textOf(pieces.front());
        value.kind = text ? Decoded::Text : Decoded::Other;
        value.text = text.value_or(QString());
        return value;
    }
    value.kind = Decoded::List;
    for (QString &piece : pieces) {
        if (piece.startsWith(u'@')) {
            if (!piece.startsWith(QLatin1String("@@"))) {
                value.kind = Decoded::Other;
                return value;
            }
            piece.remove(0, 1);
        }
    }
    value.list = pieces;
    return value;
}

// Whether the quotes of a value close, escapes skipped.
bool quotesClose(const QByteArray &raw)
{
    // Used by parse to refuse a line before its value is decoded. A backslash skips the next byte,
    // so an escaped quote does not count.
    bool inQuotes = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\')
            ++i;
        else if (raw[i] == '"')
            inQuotes = !inQuotes;
    }
    return !inQuotes;
}

// Turns a decoded value into the type its section demands, or nullopt when it does not fit; parse
// then reports it and leaves the key out of the values.
std::optional<Value> valueOfKind(const QByteArray &section, const Decoded &value)
{
    if (section == "text") {
        if (value.kind == Decoded::Text)
            return Value(value.text);
        // An unquoted comma in a hand-edited text makes a list of it, so the pieces are joined
        // again. Blanks after the comma are gone by then: "a, b" becomes "a,b".
        if (value.kind == Decoded::List)
            return Value(value.list.join(u','));
        return std::nullopt;
    }
    if (value.kind != Decoded::Text)
        return std::nullopt;
    // Only the exact lower-case words count; "True" or "1" gives nullopt.
    if (section == "bool") {
        if (value.text == QLatin1String("true"))
            return Value(true);
        if (value.text == QLatin1String("false"))
            return Value(false);
        return std::nullopt;
    }
    bool ok = false;
    // ok is false for text that is no number and for one outside the range of int, such as
    // 3000000000.
    const int number = value.text.toInt(&ok, 10);
    return ok ? std::optional<Value>(Value(number)) : std::nullopt;
}

const char *kindOf(const QByteArray &section)
{
    return section == "bool" ? kindName<bool>() : section == "int" ? kindName<int>() : kindName<QString>();
}

QByteArray sectionOf(const Value &value)
{
    return kindSections[value.index()];
}

// The counterpart of valueOfKind. Booleans and numbers contain nothing to escape; only a text
// needs it.
QByteArray storedText(const Value &value)
{
    if (const bool *b = std::get_if<bool>(&value))
        return *b ? "true" : "false";
    if (const int *i = std::get_if<int>(&value))
        return QByteArray::number(*i);
    return escapedText(std::get<QString>(value));
}

// --- the file on disk -------------------------------------------------------

Identity identityOf(const struct stat &status)
{
    // Device, inode, size and modification time in nanoseconds: 2 s and 5 ns become 2000000005.
    // Two files count as the same one when these match.
    return Identity{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                    qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// What a file holds, read without ever waiting on it: anything but a
// regular file is not opened for reading at all (a named pipe would hold
// the open until something writes into it).
struct FileContent {
    // exists without readable means something is there that could not be read. error then holds
    // the errno if a system call gave one, and stays 0 for anything but a regular file.
    bool exists = false;
    bool readable = false;
    QByteArray bytes;
    struct stat status {}; // of the file read
    int error = 0;
};

FileContent readContent(const QString &path)
{
    FileContent content;
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0) {
        // Only a missing name or a missing folder on the way counts as absent. Other failures,
        // such as a denied search permission, report a file that exists, so write does not start a
        // new one over it.
        content.exists = errno != ENOENT && errno != ENOTDIR;
        content.error = errno;
        return content;
    }
    content.exists = true;
    if (!S_ISREG(before.st_mode))
        return content;
    // The name may have changed hands since stat; O_NONBLOCK keeps the open from waiting should it
    // now be a pipe, and the fstat below checks again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        content.error = errno;
        return content;
    }
    // What was opened, should another file have taken the name meanwhile.
    if (::fstat(fd, &content.status) != 0 || !S_ISREG(content.status.st_mode)) {
        ::close(fd);
        return content;
    }
    // The size is just a hint for the allocation; the loop reads until the end of the file,
    // wherever that is by then.
    content.bytes.reserve(qsizetype(content.status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            content.error = errno;
            ::close(fd);
            return content;
        }
        if (n == 0)
            break;
        content.bytes.append(buffer, n);
    }
    ::close(fd);
    // Set only once the end was reached, so bytes read before a failure are not taken for the
    // whole file.
    content.readable = true;
    return content;
}

// Why a write to path failed: the system's reason for the step that failed
// (error, when it gave one), or what the file system tells. The file is
// written whole beside it and renamed into place, the folders made on the
// way, so each of them has to be a folder it may write in.
QString whyUnwritable(const QString &path, int error = 0)
{
    // The checks run from the most telling to the vaguest: what stands at the path comes first,
    // even when error is given, then permissions, then the system's reason.
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("%1 is a folder").arg(path);
    if (file.exists() && !file.isFile())
        return QStringLiteral("%1 is not a regular file").arg(path);
    // Climbs to the nearest ancestor that exists, as the folders below it would have to be made
    // there. It ends at the root, which is its own parent.
    QString dir = file.absolutePath();
    while (!QFileInfo::exists(dir)) {
        const QString up = QFileInfo(dir).absolutePath();
        if (up == dir)
            break;
        dir = up;
    }
    if (!QFileInfo(dir).isDir())
        return QStringLiteral("%1 is not a folder").arg(dir);
    const auto refused = [](const QString &name, int mode) {
        return ::access(QFile::encodeName(name).constData(), mode) != 0;
    };
    if (file.exists() && refused(path, W_OK))
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (refused(dir, W_OK | X_OK))
        return QStringLiteral("%1: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
    // With no reason from the system, a file system without free blocks for ordinary users is
    // taken as the cause.
    if (error == 0) {
        struct statvfs disk {};
        if (::statvfs(QFile::encodeName(dir).constData(), &disk) == 0 && disk.f_bavail == 0)
            error = ENOSPC;
    }
    if (error != 0)
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    return QStringLiteral("%1 could not be written").arg(path);
}

// The file a symlink at path points to, through every link; path itself
// when it is none.
QString linkTarget(const QString &path)
{
    // The hop limit ends a circle of links; the path reached by then is returned.
    QString file = path;
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(file);
        if (!info.isSymLink())
            break;
        file = info.symLinkTarget();
    }
    return file;
}

// Copies of ours that a killed write left beside the file: "<file>.orbelin-"
// and whatever followed (earlier builds added their own endings to it).
void removeLeftovers(const QString &file)
{
    // Run only while write holds the directory lock: a copy another instance is still writing
    // would match the mark too. For "a.ini", every entry starting with "a.ini.orbelin-" goes.
    const QFileInfo info(file);
    const QString mark = info.fileName() + QLatin1String(".orbelin-");
    const QDir dir = info.absoluteDir();
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.startsWith(mark))
            QFile::remove(dir.filePath(entry));
    }
}

// The files this process put in place lately: a file still among them was
// changed by nobody else since.
struct OwnWrites {
    std::mutex mutex;
    QList<Identity> files;
};

OwnWrites &ownWrites()
{
    static auto *writes = new OwnWrites; // still there while the process exits
    return *writes;
}

// Keeps the 16 latest identities and drops the oldest, so the list stays short in a long-running
// process.
void noteOwnWrite(const Identity &file)
{
    OwnWrites &writes = ownWrites();
    std::lock_guard lock(writes.mutex);
    writes.files.append(file);
    if (writes.files.size() > 16)
        writes.files.removeFirst();
}

// True only while the file is still exactly as this process left it; a later change by others
// alters its size, time or inode.
bool writtenHere(const Identity &file)
{
    OwnWrites &writes = ownWrites();
    std::lock_guard lock(writes.mutex);
    return writes.files.contains(file);
}

std::optional<Value> valueIn(const Values &values, const QString &key)
{
    const auto it = values.constFind(key);
    return it == values.constEnd() ? std::nullopt : std::optional<Value>(*it);
}

} // namespace

std::variant<Parsed, QString> parse(const QByteArray &input)
{
    // A returned QString condemns the file as a whole. A single entry that does not fit is only
    // noted in problems, and the rest still counts.
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    {
        // The decoded text is thrown away; the conversion serves only to find invalid bytes.
        // Parsing goes on with the bytes.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        if (utf8.hasError())
            return QStringLiteral("it is not UTF-8");
    }
    if (bytes.contains('\0'))
        return QStringLiteral("it holds a zero byte");
    // Every line serialize writes ends in a newline, so a file without a last one was probably cut
    // short. An empty file is accepted.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        return QStringLiteral("its last line has no end");
    Parsed parsed;
    Document::Section *section = nullptr;
    // Makes the named section current, reusing one already met so that a repeated header continues
    // it. An append may move the list's elements, so the pointer is taken again after it.
    const auto enter = [&](const QByteArray &name) {
        for (Document::Section &known : parsed.document.sections) {
            if (known.name == name) {
                section = &known;
                return;
            }
        }
        parsed.document.sections.append({name, {}, false});
        section = &parsed.document.sections.back();
    };
    const QList<QByteArray> lines = bytes.split('\n');
    // split leaves one empty piece after the final newline, which n + 1 excludes.
    for (qsizetype n = 0; n + 1 < lines.size(); ++n) {
        const QByteArray line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']') || line.size() < 3)
                return QStringLiteral("line %1 is no section").arg(n + 1);
            const QByteArray name = line.mid(1, line.size() - 2);
            enter(name == "%General" ? QByteArray("General") : name);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Covers both a line without "=" (-1) and one with nothing before it (0).
        if (equals <= 0)
            return QStringLiteral("line %1 is no key and value").arg(n + 1);
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (!quotesClose(value))
            return QStringLiteral("line %1 has a quote that does not close").arg(n + 1);
        if (!section)
            enter("General");
        // The value is kept in its raw, escaped form, so entries of other sections can be written
        // back without being understood.
        section->entries.insert(line.left(equals).trimmed(), value);
    }

    // A key found under two kinds is ambiguous: it counts as absent.
    QSet<QString> ambiguous;
    for (const QByteArray &kind : kindSections) {
        const auto it = std::find_if(parsed.document.sections.cbegin(), parsed.document.sections.cend(),
                                     [&](const Document::Section &s) { return s.name == kind; });
        if (it == parsed.document.sections.cend())
            continue;
        for (auto entry = it->entries.cbegin(); entry != it->entries.cend(); ++entry) {
            const QString storedKey = unescapedKey(entry.key());
            // Keys without the prefix stay in the document and are written back, but do not show
            // up among the values.
            if (!storedKey.startsWith(keyPrefix))
                continue;
            const QString key = storedKey.mid(keyPrefix.size());
            const std::optional<Value> value = valueOfKind(kind, decoded(entry.value()));
            if (!value) {
                parsed.problems.append(QStringLiteral("preferences: %1 in [%2] is not %3; its default applies")
                                           .arg(storedKey, QString::fromLatin1(kind), QLatin1String(kindOf(kind))));
                continue;
            }
            // The key is removed and remembered: without the set, one found under bool and int
            // would vanish at int and come back at text.
            if (parsed.values.contains(key) || ambiguous.contains(key)) {
                parsed.problems.append(
                    QStringLiteral("preferences: %1 is stored as more than one kind; its default applies")
                        .arg(storedKey));
                parsed.values.remove(key);
                ambiguous.insert(key);
                continue;
            }
            parsed.values.insert(key, *value);
        }
    }
    return parsed;
}

// Sets the key in the document, or removes it when value is empty. The caller keeps the matching
// Values map in step itself.
void put(Document &document, const QString &key, const std::optional<Value> &value)
{
    const QByteArray storedKey = escapedKey(keyPrefix + key);
    for (Document::Section &section : document.sections) {
        // The key leaves all three kind sections first, so a value that changes its kind is not
        // left under two, which parse would count as absent.
        if (std::find(std::begin(kindSections), std::end(kindSections), section.name) != std::end(kindSections))
            section.entries.remove(storedKey);
    }
    if (!value)
        return;
    const QByteArray kind = sectionOf(*value);
    auto it = std::find_if(document.sections.begin(), document.sections.end(),
                           [&](const Document::Section &s) { return s.name == kind; });
    if (it == document.sections.end()) {
        // As QSettings orders them: new sections after those of the file,
        // by name among themselves (bool, int, text).
        auto at = document.sections.end();
        // In a file with only [text], adding an int and then a bool gives text, bool, int: the new
        // bool passes the added int and stops at the file's own section.
        while (at != document.sections.begin() && (at - 1)->added && (at - 1)->name > kind)
            --at;
        it = document.sections.insert(at, {kind, {}, true});
    }
    it->entries.insert(storedKey, storedText(*value));
}

QByteArray serialize(const Document &document)
{
    // The output is one that parse accepts: each line ends in a newline, and a document without
    // entries gives no bytes. Sections that put has emptied are left out.
    QByteArray out;
    for (const Document::Section &section : document.sections) {
        if (section.entries.isEmpty())
            continue;
        if (!out.isEmpty())
            out += '\n';
        out += '[' + (section.name.compare("General", Qt::CaseInsensitive) == 0 && section.name != "General"
                          ? "%General"
                          : section.name)
            + "]\n";
        for (auto entry = section.entries.cbegin(); entry != section.entries.cend(); ++entry)
            out += entry.key() + '=' + entry.value() + '\n';
    }
    return out;
}

qint64 fileClockNs()
{
    // The kernel stamps files from its coarse clock.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // In the same unit and on the same clock as an Identity's modifiedNs, so the two can be
    // compared.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 steadyNs()
{
    // For deadlines such as write's giveUpNs; setting the system's time does not move this clock.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool quickToRead(const QString &path)
{
    // A regular file of at most 262144 bytes qualifies; one that is missing or cannot be examined
    // does not.
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode)
        && status.st_size <= 256 * 1024;
}

ReadOutcome read(const QString &path, const std::optional<Identity> &known)
{
    ReadOutcome outcome;
    struct stat status {};
    // One stat is enough when the identity matches; nothing is opened or parsed, and the outcome
    // carries no values.
    if (known && ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode)
        && identityOf(status) == *known) {
        outcome.kind = ReadOutcome::Unchanged;
        outcome.identity = known;
        return outcome;
    }
    const FileContent content = readContent(path);
    if (!content.exists)
        return outcome;
    if (!content.readable) {
        outcome.kind = ReadOutcome::Unreadable;
        return outcome;
    }
    // Taken from the opened descriptor, so it belongs to the bytes read even if another file has
    // since been renamed over the path. A damaged file gets its identity too.
    outcome.identity = identityOf(content.status);
    std::variant<Parsed, QString> parsed = parse(content.bytes);
    if (QString *why = std::get_if<QString>(&parsed)) {
        outcome.kind = ReadOutcome::Damaged;
        outcome.damage = *why;
        return outcome;
    }
    outcome.kind = ReadOutcome::Read;
    outcome.parsed = std::move(std::get<Parsed>(parsed));
    return outcome;
}

// Applies changes to what the file holds now, not to what the caller last read; base serves only
// when that content cannot be parsed. Failures are returned in why with written left unset.
WriteOutcome write(const QString &path, const Values &base, const QList<Change> &changes, qint64 giveUpNs,
                   const std::atomic<qint64> &latestNs)
{
    WriteOutcome outcome;
    // The file behind a symlink is the one replaced, so the link itself stays.
    const QString target = linkTarget(path);
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir) || !QDir().mkpath(QFileInfo(target).absolutePath())) {
        outcome.why = whyUnwritable(path);
        return outcome;
    }
    // One instance of the program at a time reads, changes and replaces the
    // file; the copies a killed one left beside it are known then.
    DirectoryLock hold(dir);
    // Where locking is not supported, the loop ends at once and the write goes on without a lock.
    while (!hold.tryLock() && hold.isSupported()) {
        // latestNs is loaded on each round, so another thread can shorten a wait already under
        // way; the earlier of the two limits counts.
        if (steadyNs() > std::min(giveUpNs, latestNs.load())) {
            outcome.why = QStringLiteral("%1 is held by another instance of the program").arg(dir);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (hold.isLocked())
        removeLeftovers(target);

    // Read only after the lock is taken, so what another instance has just stored is kept.
    FileContent content = readContent(target);
    if (content.exists && !content.readable) {
        outcome.why = whyUnwritable(path, content.error);
        return outcome;
    }
    // A file made read-only is left as it is.
    if (content.exists && ::access(QFile::encodeName(target).constData(), W_OK) != 0) {
        outcome.why = whyUnwritable(path, errno);
        return outcome;
    }
    Parsed stored;
    // Without a usable file these stay 0 and false, and appliesTo is asked with them.
    qint64 fileNs = 0;
    bool ours = false;
    if (content.readable) {
        std::variant<Parsed, QString> parsed = parse(content.bytes);
        if (QString *why = std::get_if<QString>(&parsed)) {
            // Nothing is written unless putAside succeeds, so a file that cannot be parsed is not
            // replaced before it has been dealt with.
            try {
                outcome.aside = putAside(target);
            } catch (const FileError &e) {
                outcome.why = whyUnwritable(path, e.error());
                return outcome;
            }
            outcome.damage = *why;
            // The new document holds the preferences of base alone; other sections of the damaged
            // file are not carried over.
            for (auto it = base.cbegin(); it != base.cend(); ++it)
                put(stored.document, it.key(), it.value());
            stored.values = base;
        } else {
            stored = std::move(std::get<Parsed>(parsed));
            fileNs = identityOf(content.status).modifiedNs;
            ours = writtenHere(identityOf(content.status));
        }
    }
    // Taken in order, each change seeing the result of those before it. Document and values are
    // updated together, so outcome.stored matches the bytes.
    for (const Change &change : changes) {
        const std::optional<Value> before = valueIn(stored.values, change.key);
        if (!change.appliesTo(before, fileNs, ours))
            continue;
        const std::optional<Value> after = change.apply(before);
        put(stored.document, change.key, after);
        if (after)
            stored.values.insert(change.key, *after);
        else
            stored.values.remove(change.key);
    }
    outcome.stored = stored.values;

    const QByteArray bytes = serialize(stored.document);
    // When nothing changed, the file keeps its identity and no copy is made. After putAside this
    // shortcut is barred, as the file has to be written anew.
    if (content.readable && outcome.aside.isEmpty() && bytes == content.bytes) {
        outcome.written = true;
        outcome.identity = identityOf(content.status);
        return outcome;
    }
    QString copy;
    try {
        copy = writeCopyBeside(target, bytes, Outlasts::ProgramCrash);
        // The copy takes over the permission bits of the file it replaces, before it appears under
        // that name.
        if (content.exists)
            ::chmod(QFile::encodeName(copy).constData(), content.status.st_mode & 07777);
        // Taken before the move because a rename keeps inode, size and modification time. Asking
        // by name afterwards could describe a file somebody else had put there.
        struct stat written {};
        if (::stat(QFile::encodeName(copy).constData(), &written) == 0)
            outcome.identity = identityOf(written);
        moveIntoPlace(copy, target, Outlasts::ProgramCrash);
        // Noted only once the move has succeeded, so the list holds no file that did not get into
        // place.
        if (outcome.identity)
            noteOwnWrite(*outcome.identity);
    } catch (const FileError &e) {
        outcome.why = whyUnwritable(path, e.error());
        // The copy did not become the file, so its identity must not reach the caller as the known
        // one.
        outcome.identity.reset();
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

} // namespace orbelin::platform::preference_file
