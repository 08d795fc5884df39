// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

/// Ini file with the rules of Windows profile files: section and key names compared without case,
/// values trimmed, a missing file, section or key gives the default. The file is read once on
/// construction; every Write* rewrites the whole file at once (temporary file, then rename), so a failed
/// write leaves the previous file intact and keys written before stay written. Lines the program does not
/// know (other sections, keys, comments) are kept; new keys go behind the last key of their section, new
/// sections at the end. Written with CR LF line ends in UTF-8.
class TIniFile {
public:
    /// How ReadInteger reads numbers.
    enum class TNumbers {
        Decimal,     ///< optional sign and decimal digits only
        DecimalOrHex ///< also hexadecimal after "0x" or "$" (update manifests)
    };

    explicit TIniFile(const QString& fileName, TNumbers numbers = TNumbers::Decimal);
    /// An ini text held in memory (a downloaded manifest); it has no file, so every Write* fails.
    static TIniFile FromBytes(const QByteArray& contents, TNumbers numbers = TNumbers::Decimal);

    const QString& FileName() const { return mFileName; }

    /// The trimmed value, or `defaultValue` when the section or key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    /// The value as a 32-bit integer; `defaultValue` when missing or not an integer.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    /// True for any non-zero integer; `defaultValue` when missing or not an integer ("true" is no integer).
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    /// Names of all sections, in file order.
    QStringList ReadSections() const;
    /// Names of the keys of one section, in file order.
    QStringList ReadSection(const QString& section) const;

    /// Writes the value trimmed. False, with the reason in `error`, when the file cannot be written or a
    /// name or value cannot be stored in an ini file (line breaks, '=' in a key, ']' in a section name).
    bool WriteString(const QString& section, const QString& key, const QString& value,
                     QString* error = nullptr);
    bool WriteInteger(const QString& section, const QString& key, int value, QString* error = nullptr);
    /// Writes 1 or 0.
    bool WriteBool(const QString& section, const QString& key, bool value, QString* error = nullptr);

private:
    struct TLine {
        enum class TKind { Section, Key, Other };
        QString text; ///< the line as read or as it will be written
        TKind kind = TKind::Other;
        QString section; ///< name of a section header
        QString key;
        QString value; ///< trimmed
    };

    TIniFile() = default;
    void parse(const QByteArray& contents);
    int findSection(const QString& section) const;
    int findKey(const QString& section, const QString& key) const;
    bool save(std::vector<TLine>& lines, QString* error);

    QString mFileName;
    TNumbers mNumbers = TNumbers::Decimal;
    std::vector<TLine> mLines;
    bool mUnreadable = false; ///< the file exists but could not be read: never overwrite it
    QString mReadError;       ///< why it could not be read (German)
};
