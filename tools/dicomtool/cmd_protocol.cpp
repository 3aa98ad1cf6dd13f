// dicomtool protocol TYPE FILE: decodes FILE as the body of a message of
// TYPE (a decimal number) and prints what it holds, one field a line as
// name<TAB>value: routes as hex bytes, a file's or part's bytes as their
// count, the nodes of a patient list and the rows of an element listing with
// their texts separated by tabs (a backslash, tab or line end inside a text
// as "\\", "\t", "\n"). A type the decoder does not handle prints
// "dropped"; a body it refuses prints the refusal to stderr (status 1).
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Command.h"
#include "Escape.h"
#include "platform/Text.h"
#include "protocol/uNUVProtocol.h"
#include "protocol/uNUVProtocolDecoder.h"

namespace {

using Decoder = sources::TurNUVProtocolDecoder;

// Each byte becomes two upper-case digits, high half first, with a blank between bytes but none at
// the ends: the bytes 10 and 255 give "0A FF". An empty buffer gives an empty text.
std::string Hex(const NUV_dicom::TurBufferObject& buffer) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint32_t i = 0; i < buffer.Size(); ++i) {
        if (i > 0) text += ' ';
        text += digits[buffer.Buffer()[i] >> 4];
        text += digits[buffer.Buffer()[i] & 15];
    }
    return text;
}

// Joins a node's fields in index order, with a tab between them and none in front of the first.
// Each field is escaped before it is joined, so a tab in the result is always a separator and
// never part of a value.
template <class Node>
std::string Fields(const Node& node) {
    std::string text;
    for (int i = 0; i < node.GetCountFields(); ++i)
        text += (i ? "\t" : "") + dicomtool::escapeValue(node.GetField(i));
    return text;
}

// Prints what the decoder hands out. The constructor binds one handler to each decoder event used
// here, and the decoder then keeps a pointer to this object, so the printer has to stay at its
// address while messages are dispatched. The handlers write straight to standard output and keep
// nothing but the fired flag.
class Printer {
public:
    explicit Printer(Decoder& d) {
        d.OnQuery.Set<&Printer::Query>(this);
        d.OnPatientList.Set<&Printer::PatientList>(this);
        d.OnReadFile.Set<&Printer::FileRequest>(this);
        d.OnFile.Set<&Printer::File>(this);
        d.OnReadFilePart.Set<&Printer::FilePartRequest>(this);
        d.OnFilePart.Set<&Printer::FilePart>(this);
        // A request for a file's listing carries the same two routes and file name as a request
        // for the file, so both events share one handler and print alike.
        d.OnReadFileInfo.Set<&Printer::FileRequest>(this);
        d.OnFileInfo.Set<&Printer::FileInfo>(this);
        d.OnBurnSeries.Set<&Printer::Names>(this);
        d.OnMessage.Set<&Printer::Message>(this);
        d.OnEditSeries.Set<&Printer::EditSeries>(this);
        d.OnDeleteSeries.Set<&Printer::DeleteSeries>(this);
        d.OnTextList.Set<&Printer::TextList>(this);
    }
    // Tells runProtocol after the dispatch whether anything was printed. It never goes back to
    // false, so a printer serves one message.
    bool fired = false;

private:
    // A line of one text, escaped.
    void Line(const std::string& name, const std::string& value) { JoinedLine(name, dicomtool::escapeValue(value)); }
    // A line of texts already escaped and joined by tabs.
    void JoinedLine(const std::string& name, const std::string& fields) {
        // All output of the handlers ends up here, so this one assignment covers them and a new
        // handler needs no flag of its own, provided it prints through Line or JoinedLine.
        fired = true;
        std::cout << name << '\t' << fields << '\n';
    }
    // The index ties a value to its name, so filterFieldName has to number the fields as the
    // container does. Empty filters are printed too, as a name and a tab.
    void Filters(const NUV_dicom::TeqFiltersContainer& filters) {
        for (int i = 0; i < filters.GetCountFields(); ++i) Line(sources::filterFieldName(i), *filters.GetField(i));
    }
    void Routes(Decoder::Buffer& route, Decoder::Buffer& returnRoute) {
        Line("route", Hex(*route));
        Line("return route", Hex(*returnRoute));
    }
    // The count comes first, so an empty list still leaves a trace: "file name count", a tab and
    // 0.
    void List(const char* name, const Decoder::Texts& texts) {
        Line(name + std::string(" count"), std::to_string(texts.size()));
        for (const std::string& text : texts) Line(name, text);
    }

    void Query(Decoder::Buffer& route, Decoder::Filters& filters, std::string& user, std::string& password) {
        Line("route", Hex(*route));
        Filters(*filters);
        Line("user name", user);
        Line("password", password);
    }
    // The tree is printed depth first without indentation: a study belongs to the nearest patient
    // line above it, a series to the nearest study line. The count line covers patients only.
    void PatientList(Decoder::Buffer& returnRoute, Decoder::Buffer& dataRoute, Decoder::PatientList& list) {
        Line("return route", Hex(*returnRoute));
        Line("data route", Hex(*dataRoute));
        Line("patients", std::to_string(list->Patients.size()));
        for (const auto& patient : list->Patients) {
            // The joined text must go to JoinedLine. Line would escape it a second time and turn
            // the separating tabs into "\t".
            JoinedLine("patient", Fields(*patient));
            for (const auto& study : patient->Studies) {
                JoinedLine("study", Fields(*study));
                // Three columns follow the series' own fields: its number of files, its folder and
                // its location status. Only the folder is text from the message that needs
                // escaping.
                for (const auto& series : study->Series)
                    JoinedLine("series", Fields(*series) + '\t' + std::to_string(series->GetCountFiles()) + '\t' +
                                         dicomtool::escapeValue(series->Folder) + '\t' +
                                         std::to_string(series->LocationStatus));
            }
        }
    }
    void FileRequest(Decoder::Buffer& route, Decoder::Buffer& returnRoute, std::string& fileName) {
        Routes(route, returnRoute);
        Line("file name", fileName);
    }
    void File(Decoder::Buffer& returnRoute, Decoder::Buffer& file) {
        Line("return route", Hex(*returnRoute));
        Line("file", std::to_string(file->Size()) + " bytes");
    }
    void FilePartRequest(Decoder::Buffer& route, Decoder::Buffer& returnRoute, std::string& fileName, uint32_t offset,
                         uint32_t length, uint8_t option1, uint8_t option2) {
        FileRequest(route, returnRoute, fileName);
        Line("offset", std::to_string(offset));
        Line("length", std::to_string(length));
        // std::to_string widens the byte to an int, so 1 prints as the digit 1. Streaming the
        // uint8_t itself would write a raw character.
        Line("option 1", std::to_string(option1));
        Line("option 2", std::to_string(option2));
    }
    void FilePart(Decoder::Buffer& returnRoute, Decoder::Buffer& part, uint8_t status) {
        Line("return route", Hex(*returnRoute));
        Line("file part", std::to_string(part->Size()) + " bytes");
        Line("status", std::to_string(status));
    }
    void FileInfo(Decoder::Buffer& returnRoute, Decoder::Listing& listing) {
        Line("return route", Hex(*returnRoute));
        Line("rows", std::to_string(listing->GetCount()));
        for (int32_t row = 0; row < listing->GetCount(); ++row) {
            // The getters below take no row number and read the row selected here, so this call
            // must come before them in each round.
            listing->SetIndex(row);
            std::string texts = dicomtool::escapeValue(listing->GetTag());
            for (const std::string& text :
                 {listing->GetVR(), listing->GetName(), listing->GetLength(), listing->GetValue()})
                texts += '\t' + dicomtool::escapeValue(text);
            JoinedLine("row", texts);
        }
    }
    void Names(Decoder::Buffer& route, Decoder::Buffer& returnRoute, Decoder::Texts& names) {
        Routes(route, returnRoute);
        List("file name", names);
    }
    void Message(Decoder::Buffer& returnRoute, std::string& text) {
        Line("return route", Hex(*returnRoute));
        Line("message", text);
    }
    void EditSeries(Decoder::Buffer& route, Decoder::Buffer& returnRoute, Decoder::Texts& names, Decoder::Edit& edit,
                    Decoder::Filters& filters) {
        Names(route, returnRoute, names);
        for (int i = 0; i < edit->GetCountFields(); ++i) Line(sources::editFieldName(i), *edit->GetField(i));
        Filters(*filters);
    }
    void DeleteSeries(Decoder::Buffer& route, Decoder::Buffer& returnRoute, Decoder::Texts& names,
                      Decoder::Filters& filters) {
        Names(route, returnRoute, names);
        Filters(*filters);
    }
    void TextList(Decoder::Buffer& route, Decoder::Texts& texts) {
        Line("route", Hex(*route));
        List("text", texts);
    }
};

// Status 2 means a bad type number, 1 a file that cannot be opened or a body the decoder refuses,
// and 0 a decoded or dropped message.
int runProtocol(const dicomtool::Args& args) {
    if (args.size() != 2) return dicomtool::usageError("protocol");
    const auto type = platform::parseInt32(args[0]);
    // The range check protects the narrowing to uint8_t further down, where 256 would otherwise
    // turn into type 0.
    if (!type || *type < 0 || *type > 255) {
        std::cerr << "dicomtool protocol: the type is a number from 0 to 255, not \"" << args[0] << "\"\n";
        return 2;
    }
    std::ifstream file(args[1], std::ios::binary);
    if (!file) {
        std::cerr << "dicomtool protocol: cannot open \"" << args[1] << "\"\n";
        return 1;
    }
    // The stream-buffer iterators take the bytes as they are, whereas formatted reading would skip
    // white space. The extra parentheses keep the line from being parsed as a function
    // declaration.
    std::vector<uint8_t> body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        std::cerr << "dicomtool protocol: cannot read \"" << args[1] << "\"\n";
        return 1;
    }
    Decoder decoder;
    // The handlers must be bound before Dispatch, which calls them while it runs; fired is read
    // directly afterwards.
    Printer printer(decoder);
    const std::string error = decoder.Dispatch(static_cast<uint8_t>(*type), std::move(body));
    if (!error.empty()) {
        std::cerr << "dicomtool protocol: " << error << '\n';
        return 1;
    }
    // Reached only when the decoder reported no error, so a refused body is never shown as
    // dropped.
    if (!printer.fired) std::cout << "dropped\n";
    return 0;
}

const dicomtool::Command reg{"protocol", "TYPE FILE", runProtocol};

}  // namespace
