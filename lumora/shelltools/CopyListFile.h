// SPDX-License-Identifier: MIT
#pragma once

#include "support/NativePath.h"

#include <QByteArrayList>
#include <QList>
#include <QMap>
#include <QString>

// The copy selection list file ("*.lst"): lines of bytes, each ended by CR LF.
//   1,3                         number of columns, number of rows
//   cw 0,250                    width of column 0 in pixels
//   0,2,-1,/home/anna/IMG.jpg   column, row (from 0), image index, text; rows without text are left out
// Paths are written in the bytes the file system knows them by. A carriage return in a text is written
// as a tab and a line feed as a backspace (code 8), so every row stays on its line.

/// The contents of a list file as read.
struct TCopyListFile {
    int ColumnCount = 0;
    /// One entry per row; an empty entry is a row that no line filled.
    QByteArrayList Rows;
    /// Column widths from the "cw" lines, by column number.
    QMap<int, int> ColumnWidths;
};

/// The bytes of a list file for one column of width `columnWidth` holding `rows`.
QByteArray CopyListFileBytes(const QByteArrayList& rows, int columnWidth);

/// Reads the list file's bytes. On failure `error` holds the message for the error box (in English, as
/// list files have always reported) and `result` is unchanged. `path` only names the file in messages.
bool ParseCopyListFile(const QByteArray& bytes, const QString& path, TCopyListFile* result, QString* error);

/// Reads the list file at `path`; a file that cannot be opened or read is reported as not found.
bool ReadCopyListFile(const QString& path, TCopyListFile* result, QString* error);

/// The rows of a list file for the real paths `files`, and back: each row holds the bytes the file system
/// names its file by, so a name that is not valid UTF-8 still reaches its file after loading.
QByteArrayList CopyListRows(const QList<TNativePath>& files);
QList<TNativePath> CopyListFiles(const QByteArrayList& rows);
