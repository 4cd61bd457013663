#pragma once

#include <ios>
#include <streambuf>
#include <string>

// Bytes in memory as a stream that a reader can seek in, without a copy. The bytes must stay
// as they are while the buffer is read.
class MemoryStreamBuffer : public std::streambuf
{
public:
    explicit MemoryStreamBuffer(const std::string& bytes)
    {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode) override
    {
        const off_type size = egptr() - eback();
        const off_type at = dir == std::ios::beg   ? offset
                            : dir == std::ios::cur ? gptr() - eback() + offset
                                                   : size + offset;
        if (at < 0 || at > size)
            return pos_type(off_type(-1));
        setg(eback(), eback() + at, egptr());
        return pos_type(at);
    }
    pos_type seekpos(pos_type pos, std::ios::openmode mode) override
    {
        return seekoff(off_type(pos), std::ios::beg, mode);
    }
};
