/*
 * Checks the message type table against the generated VornProto schema, and checks the schema as
 * it appears on the wire. The first test walks kMessageTypes entry by entry and ties together each
 * type number, its lookup, its message names and its cipher. The second test serializes three
 * filled messages into a scratch folder. It has protoc decode each one against VornEngine.proto
 * and looks for expected lines in protoc's text output.
 */
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include <cstdio>
#include <set>

#include "engine/MessageTypes.h"
#include "engine/VornEngine.pb.h"
#include "support/ScratchFolder.h"

namespace {

using namespace VornProto;

TEST(MessageTypesTest, TableNamesOnlyMessagesOfTheSchema)
{
    // Any generated message reaches the file descriptor. The counts and the package pin the
    // schema, so adding or removing a message type shows up here.
    const auto* file = _MacroInfo::descriptor()->file();
    EXPECT_EQ(file->message_type_count(), 58);
    EXPECT_EQ(file->enum_type_count(), 1);
    EXPECT_EQ(file->package(), "VornProto");

    std::set<int> types;
    for (const auto& entry : kMessageTypes) {
        // set::insert reports false for a number already seen, so two entries sharing a type
        // number fail, named by their constant.
        EXPECT_TRUE(types.insert(entry.type).second) << entry.constant;
        // The addresses are compared, so the lookup must hand back the table entry itself.
        EXPECT_EQ(FindMessageType(entry.type), &entry);
        for (std::string_view name : {entry.request, entry.answer}) {
            if (!name.empty()) {
                EXPECT_NE(NewMessage(name), nullptr) << name;
            }
        }
        // Only the registration, the macro adding and the begin confirmation answer with a
        // message.
        if (!entry.answer.empty()) {
            EXPECT_TRUE(entry.type == MT_REGISTER || entry.type == MT_ADD_MACRO ||
                        entry.type == MT_BEGIN_CONFIRM);
        }
        // An entry has no request name exactly when its cipher is None. A request without a
        // cipher, or a cipher without a request, fails here.
        EXPECT_EQ(entry.request.empty(), entry.cipher == Cipher::None) << entry.constant;
    }
    // Numbers absent from the table must look up to null.
    for (std::uint8_t unused : {5, 7, 8, 9, 11, 12, 18, 22, 25})
        EXPECT_EQ(FindMessageType(unused), nullptr);
    EXPECT_EQ(NewMessage(""), nullptr);
    EXPECT_EQ(NewMessage("_NoSuch_R"), nullptr);
}

// protoc knows nothing of our classes: if it reads what they write, the schema on the wire
// is the one in the file.
TEST(MessageTypesTest, ProtocDecodesWhatWeWrite)
{
    _AddMacro_R add;
    add.mutable_macro_run_data()->set_file_name("/tmp/talven-1000/Mac1a2b.tmp");
    add.mutable_macro_run_data()->set_macro_data_type(MDT_FILE_CODE);
    _ShowSetupWindow_R show;
    show.set_hwnd(-7);
    show.set_macro_id("ab");
    show.set_debug(false);
    _QueryWatchVar_A watch;
    watch.add_var_type(3);
    watch.add_var_type(4);

    // Case holds a reference, so the three messages above must outlive the loop.
    struct Case {
        const google::protobuf::Message& message;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {add, {"file_name: \"/tmp/talven-1000/Mac1a2b.tmp\"", "macro_data_type: MDT_FILE_CODE"}},
        {show, {"hwnd: -7", "macro_id: \"ab\"", "debug: false"}},
        {watch, {"var_type: 3", "var_type: 4"}},
    };
    test::ScratchFolder scratch;
    for (const auto& c : cases) {
        // Every case reuses the same "wire" and "text" files. The command feeds the wire file to
        // protoc's stdin and sends its text output to the text file.
        const std::string wire = scratch.Write("wire", c.message.SerializeAsString());
        const std::string text = scratch.Path() + "text";
        // VORN_PROTO_FOLDER is joined to " -I " by literal concatenation, so it must expand to a
        // string literal. GetTypeName gives the package-qualified name that --decode needs.
        const std::string command = std::string(PROTOC_EXECUTABLE) + " -I " VORN_PROTO_FOLDER +
                                    " --decode=" + c.message.GetTypeName() +
                                    " VornEngine.proto < " + test::Quoted(wire) + " > " +
                                    test::Quoted(text);
        ASSERT_EQ(test::Run(command), 0) << command;
        const std::string decoded = test::ReadFileText(text);
        // Only substrings are searched, so protoc's field order and any extra lines don't matter.
        for (const auto& line : c.expected)
            EXPECT_NE(decoded.find(line), std::string::npos) << decoded;
    }
}

}  // namespace
