#pragma once
// A client for tests of what reads files through the client manager: it
// answers whole files, file parts and element listings from an in-memory
// folder (a whole file it does not hold is read from disk at the request),
// 50 ms later on the manual clock, like a local gate; or it keeps
// silent, or answers a part one byte short or long. Every request is logged.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Timer.h"
#include "sources/TojClientBasis.h"

namespace sourcestest {

class FakeFileClient : public sources::TojClientBasis {
public:
    enum class Answer { Whole, Silent, Short, Long };

    explicit FakeFileClient(uint32_t id) { SetClientId(id); }

    // A route of this client for a series node.
    static std::unique_ptr<NUV_dicom::TurBufferObject> Route(uint32_t id) {
        auto route = std::make_unique<NUV_dicom::TurBufferObject>();
        route->Append(sizeof id, &id);
        return route;
    }

    void ReadFile(uint32_t tag, const std::string& name, sources::BufferPtr) override {
        Log.push_back("file " + std::to_string(tag) + " " + name);
        if (Mode == Answer::Silent) return;
        const std::string bytes = Files.contains(name) ? Files[name] : FromDisk(name);
        Later([this, tag, bytes] {
            sources::BufferPtr buffer = Buffer(bytes);
            OnFileLoaded(tag, buffer);
        });
    }
    void ReadFilePart(uint32_t tag, const std::string& name, sources::BufferPtr, uint32_t offset, uint32_t length,
                      uint8_t option1, uint8_t option2) override {
        Log.push_back("part " + name + " " + std::to_string(offset) + " " + std::to_string(length) + " " +
                      char(option1) + char(option2));
        if (Mode == Answer::Silent) return;
        std::string bytes = Files.contains(name) && offset < Files[name].size() ? Files[name].substr(offset, length)
                                                                                : std::string();
        if (Mode == Answer::Short && !bytes.empty()) bytes.pop_back();
        if (Mode == Answer::Long) bytes += '+';
        Later([this, tag, bytes] {
            sources::BufferPtr buffer = Buffer(bytes);
            OnFilePartLoaded(tag, buffer, 0);
        });
    }
    void ReadFileInfo(uint32_t tag, const std::string& name, sources::BufferPtr) override {
        Log.push_back("info " + std::to_string(tag) + " " + name);
        if (Mode == Answer::Silent) return;
        const bool has = PixelRepresentation.contains(name);
        const std::string value = has ? PixelRepresentation[name] : std::string();
        const auto series = SeriesInstanceUID.find(name);
        const std::string uid = series == SeriesInstanceUID.end() ? std::string() : series->second;
        Later([this, tag, has, value, uid] {
            auto listing = std::make_unique<NUV_dicom::TurDicomFileObjectInfo>();
            listing->AddRow("(0008,0060)", "CS", "2", "Modality", "CT");
            if (!uid.empty()) listing->AddRow("(0020,000E)", "UI", std::to_string(uid.size()), "Series UID", uid);
            if (has) listing->AddRow("(0028,0103)", "US", "2", "Pixel Representation", value);
            OnFileInfoLoaded(tag, listing);
        });
    }

    Answer Mode = Answer::Whole;
    std::map<std::string, std::string> Files;
    // File name -> the value of its "(0028,0103)" row; no row for a file not named.
    std::map<std::string, std::string> PixelRepresentation;
    // File name -> the value of its "(0020,000E)" row; no row for a file not named.
    std::map<std::string, std::string> SeriesInstanceUID;
    std::vector<std::string> Log;

private:
    static std::string FromDisk(const std::string& name) {
        std::ifstream file(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    static sources::BufferPtr Buffer(const std::string& bytes) {
        auto buffer = std::make_unique<NUV_dicom::TurBufferObject>();
        if (!bytes.empty()) buffer->Append(uint32_t(bytes.size()), bytes.data());
        return buffer;
    }
    void Later(std::function<void()> call) { FDeferred.Post(50, std::move(call)); }

    platform::DeferredCalls FDeferred;
};

}  // namespace sourcestest
