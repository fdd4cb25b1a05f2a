/*
 * Turns expat's callbacks into a tree of nodes and looks up a node's direct children by name. One
 * builder on the stack of parseData() is shared by the callbacks: a start tag adds a child and
 * descends into it, text goes to the node being worked on, and an end tag climbs back. A callback
 * that refuses the input stops the parser, which ends the feeding loop and fills in the error.
 */
#include "foundation/xml/NXXmlNode.h"

#include <algorithm>
#include <climits>
#include <expat.h>

namespace {

// State of one parse. working is the innermost open element and trace holds those around it, so
// trace.size() is the number of open elements. For <a><b/></a> the trace is empty at the start of
// a, holds root at the start of b, holds root and a while b is open, and is empty again at the
// end.
struct TreeBuilder {
    XML_Parser parser = nullptr;
    std::shared_ptr<NXXmlNode> root = std::make_shared<NXXmlNode>();
    std::vector<NXXmlNode*> trace;  // open ancestors, not owned
    NXXmlNode* working = nullptr;
    bool inCdata = false;
    std::string stopReason;

    // Keeps the first reason, since expat may still deliver some callbacks after a stop. XML_FALSE
    // makes the stop final, so XML_Parse returns an error.
    void stop(std::string reason) {
        if (stopReason.empty())
            stopReason = std::move(reason);
        XML_StopParser(parser, XML_FALSE);
    }
};

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attrs) {
    auto* b = static_cast<TreeBuilder*>(user);
    // With 200 elements open the next one is refused, so the deepest node lies 200 levels below
    // the root.
    if (static_cast<int>(b->trace.size()) >= NXXmlTreeParser::kMaxDepth) {
        b->stop("elements nested too deeply");
        return;
    }
    auto node = std::make_shared<NXXmlNode>();
    node->setName(name);
    std::map<std::string, std::string> attributes;
    // expat passes names and values alternately, ended by a null pointer.
    for (int i = 0; attrs[i] && attrs[i + 1]; i += 2)
        attributes[attrs[i]] = attrs[i + 1];
    node->setAttributes(std::move(attributes));
    // The parent owns the node from here on, which keeps the raw pointers in working and trace
    // valid; growing the child list moves only the shared pointers.
    b->working->childs().push_back(node);
    b->trace.push_back(b->working);
    b->working = node.get();
}

void XMLCALL onEnd(void* user, const XML_Char*) {
    auto* b = static_cast<TreeBuilder*>(user);
    if (b->trace.empty())
        return;
    b->working = b->trace.back();
    b->trace.pop_back();
}

void XMLCALL onCharacters(void* user, const XML_Char* s, int len) {
    auto* b = static_cast<TreeBuilder*>(user);
    // CDATA content is left out: <a>x<![CDATA[y]]>z</a> gives "xz", and an element holding nothing
    // but CDATA has no text.
    if (b->inCdata)
        return;
    // expat may split one run of text over several calls and does not end it with a zero, hence
    // the append with an explicit length. Text on both sides of a child element is joined as well.
    b->working->appendText(std::string_view(s, static_cast<std::size_t>(len)));
}

void XMLCALL onCdataStart(void* user) { static_cast<TreeBuilder*>(user)->inCdata = true; }
void XMLCALL onCdataEnd(void* user) { static_cast<TreeBuilder*>(user)->inCdata = false; }

void XMLCALL onDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<TreeBuilder*>(user)->stop("document type declarations are not accepted");
}

void XMLCALL onEntityDecl(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*) {
    static_cast<TreeBuilder*>(user)->stop("entity declarations are not accepted");
}

}  // namespace

// Returns the root on every path, never null, so only the error tells a partial tree from a whole
// one.
std::shared_ptr<NXXmlNode> NXXmlTreeParser::parseData(std::span<const std::uint8_t> data, NXXmlParseError* error) {
    TreeBuilder b;
    b.root->setName("root");
    b.working = b.root.get();
    // The text is UTF-8 whatever its declaration says.
    b.parser = XML_ParserCreate("UTF-8");
    if (b.parser == nullptr) {
        if (error)
            *error = {true, "out of memory", 0, 0};
        return b.root;
    }
    XML_SetUserData(b.parser, &b);
    XML_SetElementHandler(b.parser, onStart, onEnd);
    XML_SetCharacterDataHandler(b.parser, onCharacters);
    XML_SetCdataSectionHandler(b.parser, onCdataStart, onCdataEnd);
    XML_SetStartDoctypeDeclHandler(b.parser, onDoctype);
    XML_SetEntityDeclHandler(b.parser, onEntityDecl);
    XML_SetParamEntityParsing(b.parser, XML_PARAM_ENTITY_PARSING_NEVER);

    const char* p = reinterpret_cast<const char*>(data.data());
    std::size_t left = data.size();
    XML_Status status = XML_STATUS_OK;
    // XML_Parse takes an int length, so large input goes in as pieces of at most INT_MAX / 2
    // bytes. The loop body runs once even for empty input, so that expat gets its final call and
    // reports the missing root element.
    do {
        const int piece = static_cast<int>(std::min<std::size_t>(left, INT_MAX / 2));
        left -= static_cast<std::size_t>(piece);
        status = XML_Parse(b.parser, p, piece, left == 0 ? XML_TRUE : XML_FALSE);
        p += piece;
    } while (status == XML_STATUS_OK && left > 0);

    if (error) {
        *error = {};
        if (status != XML_STATUS_OK) {
            error->failed = true;
            // The builder's own reason is preferred, as expat would only say that parsing was
            // aborted. Message and position must be read before the parser is freed.
            error->message = !b.stopReason.empty() ? b.stopReason : XML_ErrorString(XML_GetErrorCode(b.parser));
            error->line = static_cast<long>(XML_GetCurrentLineNumber(b.parser));
            error->column = static_cast<long>(XML_GetCurrentColumnNumber(b.parser));
        }
    }
    XML_ParserFree(b.parser);
    return b.root;
}

std::shared_ptr<NXXmlNode> NXXmlNode::parseText(std::string_view text, NXXmlParseError* error) {
    return parseData(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                     error);
}

std::shared_ptr<NXXmlNode> NXXmlNode::parseData(std::span<const std::uint8_t> data, NXXmlParseError* error) {
    return NXXmlTreeParser::parseData(data, error);
}

std::shared_ptr<NXXmlNode> NXXmlNode::namedNode(std::string_view name) const {
    for (const auto& child : mChilds)
        if (child->name() == name)
            return child;
    return nullptr;
}

std::vector<std::shared_ptr<NXXmlNode>> NXXmlNode::namedNodes(std::string_view name) const {
    std::vector<std::shared_ptr<NXXmlNode>> out;
    for (const auto& child : mChilds)
        if (child->name() == name)
            out.push_back(child);
    return out;
}

std::optional<std::string> NXXmlNode::namedText(std::string_view name) const {
    auto node = namedNode(name);
    return node ? node->text() : std::nullopt;
}

std::vector<std::string> NXXmlNode::namedTexts(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& child : mChilds)
        if (child->name() == name)
            out.push_back(child->text().value_or(std::string()));
    return out;
}

// Two spaces per level: 3 gives six, and zero or a negative count gives an empty string.
std::string NXXmlNode::repeatIndentSpaces(int count) { return std::string(count > 0 ? 2 * count : 0, ' '); }
