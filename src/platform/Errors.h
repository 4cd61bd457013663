#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// The program's errors. Each carries the message text that the general error report shows;
// texts are byte strings in the user's code page like every other string of the program.
class EPelvorError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An index outside a string list.
class EListError : public EPelvorError
{
public:
    using EPelvorError::EPelvorError;
};

// A misuse of the category tree: a bad index, level or position.
class ETreeViewError : public EPelvorError
{
public:
    using EPelvorError::EPelvorError;
};

// The visible tree refused a new item.
class EOutOfResources : public EPelvorError
{
public:
    using EPelvorError::EPelvorError;
};

class EFileError : public EPelvorError
{
public:
    using EPelvorError::EPelvorError;
};

// A file could not be opened for reading.
class EFOpenError : public EFileError
{
public:
    using EFileError::EFileError;
};

// A file could not be created for writing.
class EFCreateError : public EFileError
{
public:
    using EFileError::EFileError;
};

// The content of a file is damaged.
class EReadError : public EFileError
{
public:
    using EFileError::EFileError;
};

// Writing a file did not complete.
class EWriteError : public EFileError
{
public:
    using EFileError::EFileError;
};

class ERegistryError : public EPelvorError
{
public:
    using EPelvorError::EPelvorError;
};

class EInOutError : public EPelvorError
{
public:
    using EPelvorError::EPelvorError;
};

// A file mask that cannot be read, such as one with an unclosed "[".
class EMaskError : public EPelvorError
{
public:
    using EPelvorError::EPelvorError;
};

// Replaces each "%s" and "%d" of a message text, in order, by the next argument.
std::string formatMessage(std::string_view text, std::string_view argument);
std::string formatMessage(std::string_view text, long long argument);
