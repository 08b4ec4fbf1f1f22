/*
 * Feeds damaged tree files to the loader and expects each to be refused with a TreeFileError whose
 * text names the fault. The fixture builds and saves a tree for a small drawn photo, then keeps
 * both the saved bytes and a field-by-field copy in a forge::Tree. A case alters one of the two,
 * the forge helpers turn an altered tree back into bytes, and refusal() loads the result and
 * returns the error text. The cases rest on the first test, which shows that the unaltered copy
 * gives exactly the library's bytes, so a refusal comes from the alteration alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "binding/BptSegmenterImpl.h"
#include "tree/treefile.h"
#include "treefile_forge.h"
#include "treefile_photos.h"

namespace {

// A small photo, its built tree written by the library, and the same tree as
// a forge::Tree that the cases alter.
class HostileTreeFile : public ::testing::Test {
protected:
    // The 10 x 8 photo gives 80 leaves and 159 nodes, and the numbers written into the cases and
    // expected texts below depend on these. Another photo size would mean changing them too.
    void SetUp() override {
        photo = drawnPhoto(10, 8);
        BptSegmenter::Impl built;
        built.init(photo.width, photo.height, photo.rgb.data());
        saved = built.seg->saveTree();
        const CBinaryTree& tree = built.seg->m_tree;
        valid.header.width = 10;
        valid.header.height = 8;
        valid.header.leaves = static_cast<std::uint32_t>(tree.m_iNumberOfLeaves);
        valid.header.nodes = static_cast<std::uint32_t>(tree.m_iNumberOfNodes);
        valid.header.photoChecksum = forge::fnv1a(photo.rgb.data(), photo.rgb.size());
        // Inner nodes follow the leaves, so children[k] belongs to node leaves + k: children[0] is
        // node 80 and children[78] is node 158, the root.
        for (int i = tree.m_iNumberOfLeaves; i < tree.m_iNumberOfNodes; ++i) {
            valid.children.emplace_back(tree.m_pNodes[i].m_iLeftChild,
                                        tree.m_pNodes[i].m_iRightChild);
        }
    }

    // The text of the TreeFileError that loading `file` for the photo raises,
    // or "" when it loads.
    std::string refusal(const std::vector<unsigned char>& file,
                        const std::vector<unsigned char>* rgb = nullptr) {
        // A new object for each load, so a refused file cannot affect the next one. Only
        // TreeFileError is caught; an exception of another type fails the test.
        BptSegmenter::Impl loaded;
        try {
            loaded.initFromTree(photo.width, photo.height, rgb ? rgb->data() : photo.rgb.data(),
                                file.data(), file.size());
        } catch (const TreeFileError& e) {
            return e.what();
        }
        return "";
    }

    TreeFilePhoto photo;
    std::vector<unsigned char> saved;
    forge::Tree valid;
};

TEST_F(HostileTreeFile, DocumentedLayoutIsWhatTheLibraryWrites) {
    EXPECT_EQ(forge::file(valid), saved);
    EXPECT_EQ("", refusal(saved));
}

TEST_F(HostileTreeFile, TruncatedAnywhere) {
    // Tries each length short of the whole file, from 0 up.
    for (std::size_t cut = 0; cut < saved.size(); ++cut) {
        const std::vector<unsigned char> head(saved.begin(), saved.begin() + cut);
        const std::string text = refusal(head);
        // The header takes 56 bytes. A cut at 55 still lacks its last byte, while a cut at exactly
        // 56 leaves a whole header with no nodes after it.
        const char* expected =
            cut < 56 ? "ends inside its header" : "ends inside its nodes section";
        EXPECT_NE(std::string::npos, text.find(expected)) << cut << ": " << text;
    }
}

// make receives a copy of the valid tree and a copy of the saved bytes and may alter either.
// expected is a part of the error text, not the whole of it.
struct Case {
    const char* name;
    std::function<std::vector<unsigned char>(forge::Tree&, std::vector<unsigned char>)> make;
    const char* expected;
};

std::vector<unsigned char> withField(std::vector<unsigned char> file, std::size_t at,
                                     std::uint64_t v, int bytes) {
    // The file came in by value, so the caller's bytes stay as they were.
    forge::putLe(file, at, v, bytes);
    return file;
}

// A child of the first inner node replaced.
std::function<std::vector<unsigned char>(forge::Tree&, std::vector<unsigned char>)> firstChild(
    long long child) {
    // child is captured by value because the returned function runs after firstChild has ended.
    return [child](forge::Tree& t, std::vector<unsigned char>) {
        t.children[0].first = child;
        return forge::file(t);
    };
}

TEST_F(HostileTreeFile, EachFaultIsNamed) {
    const long long leaves = valid.header.leaves;
    const long long nodes = valid.header.nodes;
    const std::vector<Case> cases = {
        {"wrong magic", [](forge::Tree&, auto f) { return withField(f, 1, 'X', 1); },
         "magic bytes"},
        {"text file",
         [](forge::Tree&, auto) {
             // 300 bytes are more than a header needs, so the refusal must come from the content
             // and not from the length.
             const std::string text(300, 'a');
             return std::vector<unsigned char>(text.begin(), text.end());
         },
         "magic bytes"},
        {"version 2",
         [](forge::Tree& t, auto) {
             t.header.version = 2;
             return forge::file(t);
         },
         "version 2"},
        {"version 0",
         [](forge::Tree& t, auto) {
             t.header.version = 0;
             return forge::file(t);
         },
         "version 0"},
        {"unknown flags",
         [](forge::Tree& t, auto) {
             t.header.flags = 4;
             return forge::file(t);
         },
         "flags 0x4"},
        {"other width",
         [](forge::Tree& t, auto) {
             // The counts follow the new width, 12 * 8 = 96 leaves and 2 * 96 - 1 = 191 nodes, so
             // the header agrees with itself and only the photo's size contradicts it.
             t.header.width = 12;
             t.header.leaves = 96;
             t.header.nodes = 191;
             return forge::file(t);
         },
         "not for this one of 10 x 8"},
        {"rows and columns swapped",
         [](forge::Tree& t, auto) {
             // 8 x 10 also gives 80 leaves and 159 nodes, so the counts cannot reveal the swap;
             // the sides themselves must be compared.
             t.header.width = 8;
             t.header.height = 10;
             return forge::file(t);
         },
         "not for this one of 10 x 8"},
        {"above the extent",
         [](forge::Tree& t, auto) {
             // The leaf count no longer fits this width either, so the range of the sides has to
             // be checked first for this text to appear.
             t.header.width = 40000;
             return forge::file(t);
         },
         "outside 1..32767"},
        {"zero height",
         [](forge::Tree& t, auto) {
             t.header.height = 0;
             return forge::file(t);
         },
         "outside 1..32767"},
        {"above the pixel limit",
         [](forge::Tree& t, auto) {
             // Both sides sit on the upper bound and pass the range check. An odd side counts only
             // its even part, so the leaves are 32766 * 32766 = 1073610756 and the nodes
             // 2147221511, which still fits 32 bits.
             t.header.width = 32767;
             t.header.height = 32767;
             t.header.leaves = 32766u * 32766u;
             t.header.nodes = 2 * t.header.leaves - 1;
             return forge::file(t);
         },
         "pixel limit"},
        {"leaf count",
         [](forge::Tree& t, auto) {
             t.header.leaves = 79;
             return forge::file(t);
         },
         "declares 79 leaves"},
        {"node count above 2n - 1",
         [](forge::Tree& t, auto) {
             // One more than 2 * 80 - 1 = 159, the most nodes that 80 leaves can give.
             t.header.nodes = 160;
             return forge::file(t);
         },
         "declares 160 nodes"},
        {"nodes section too short for the count",
         [](forge::Tree& t, auto) {
             // Each inner node takes two numbers of at least one byte, so 79 of them need 158
             // bytes or more and 10 cannot be enough.
             return forge::file(t.header, std::vector<unsigned char>(10, 0));
         },
         "cannot hold 79 inner nodes"},
        {"damaged nodes section",
         [](forge::Tree&, auto f) {
             // Offset 70 lies beyond the 56-byte header. The bit is flipped in the finished bytes,
             // so the stored checksum stays that of the undamaged section.
             f[70] ^= 0x10;
             return f;
         },
         "checksum of its nodes section"},
        {"leaf child out of range",
         [leaves](forge::Tree& t, auto) {
             // Written by hand because 80 in a forge::Tree means inner node 80. Here the low bits
             // 0 mark a leaf, so the number names leaf 80, one past the last. The valid section
             // follows but is not reached.
             std::vector<unsigned char> s;
             forge::putVarint(s, forge::zigzag(leaves) * 4);
             forge::putVarint(s, 0);
             const std::vector<unsigned char> rest = forge::nodesSection(t);
             s.insert(s.end(), rest.begin(), rest.end());
             return forge::file(t.header, s);
         },
         "names leaf 80, outside the leaves 0..79"},
        {"leaf named as an inner node",
         [leaves](forge::Tree& t, auto) {
             // For an inner child the number counts back from the node before the current one: at
             // node 80 it holds 80 - 1 - 5 = 74, and the added 1 marks an inner node. Node 5 is a
             // leaf, so the kind and the number disagree.
             std::vector<unsigned char> s;
             forge::putVarint(s, forge::zigzag(leaves - 1 - 5) * 4 + 1);  // node 5
             forge::putVarint(s, 0);
             const std::vector<unsigned char> rest = forge::nodesSection(t);
             s.insert(s.end(), rest.begin(), rest.end());
             return forge::file(t.header, s);
         },
         "names inner node 5, outside the inner nodes 80..158"},
        {"negative leaf", firstChild(-1), "names leaf -1"},
        {"inner child beyond the last node",
         [nodes](forge::Tree& t, auto) {
             // children[5] is node 85, and 159 + 3 = 162 lies beyond the last node, 158.
             t.children[5].second = nodes + 3;
             return forge::file(t);
         },
         "outside the inner nodes"},
        {"node used twice",
         [](forge::Tree& t, auto) {
             // Node 81 takes a child that node 80 already has, which would give that child two
             // parents.
             t.children[1].first = t.children[0].second;
             return forge::file(t);
         },
         "twice"},
        {"both children the same",
         [](forge::Tree& t, auto) {
             t.children[0].second = t.children[0].first;
             return forge::file(t);
         },
         "as both its children"},
        {"cycle",
         [leaves](forge::Tree& t, auto) {
             // Inner nodes leaves + 10 and + 11 name each other.
             t.children[10].first = leaves + 11;
             // Children must have lower numbers than their parent, so node 90 naming 91 is refused
             // at once and the loop is never followed. Node 91 naming 90 would be in order by
             // itself.
             t.children[11].first = leaves + 10;
             return forge::file(t);
         },
         "does not come before it"},
        {"child of itself",
         [leaves](forge::Tree& t, auto) {
             // children[4] is node 84 itself; the order is strict, so an equal number is refused
             // as well.
             t.children[4].second = leaves + 4;
             return forge::file(t);
         },
         "does not come before it"},
        {"second root",
         [](forge::Tree& t, auto) {
             // Count and section are shortened together and still agree. But 78 merges of 80
             // leaves leave 80 - 78 = 2 nodes without a parent.
             t.children.pop_back();
             t.header.nodes -= 1;
             return forge::file(t);
         },
         "second root"},
        {"missing inner node",
         [](forge::Tree& t, auto) {
             // Unlike the case above, the header still declares 159 nodes, so the section runs out
             // when node 158 is due.
             t.children.pop_back();
             return forge::file(t);
         },
         "at inner node 158"},
        {"malformed number",
         [](forge::Tree& t, auto) {
             std::vector<unsigned char> s = forge::nodesSection(t);
             s.erase(s.begin(), s.begin() + 6);
             // Each 0x80 says that another byte follows, so this number is six bytes long, while a
             // 32-bit value needs five at most. Six bytes were removed, so the section keeps its
             // length.
             s.insert(s.begin(), {0x80, 0x80, 0x80, 0x80, 0x80, 0x01});
             return forge::file(t.header, s);
         },
         "malformed number"},
        {"bytes after the last node",
         [](forge::Tree& t, auto) {
             std::vector<unsigned char> s = forge::nodesSection(t);
             // This extra byte is inside the nodes section; the case that appends to the finished
             // file puts it outside, and the two have texts of their own.
             s.push_back(0);
             return forge::file(t.header, s);
         },
         "after the last inner node"},
        {"section ends inside a node",
         [](forge::Tree& t, auto) {
             std::vector<unsigned char> s = forge::nodesSection(t);
             s.pop_back();
             return forge::file(t.header, s);
         },
         "ends inside the nodes section, at inner node 158"},
        {"bytes after the file",
         [](forge::Tree&, auto f) {
             f.push_back(1);
             return f;
         },
         "after its nodes section"},
        {"other photo checksum",
         [](forge::Tree& t, auto) {
             t.header.photoChecksum ^= 1;
             return forge::file(t);
         },
         "another photo"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new copy, so alterations do not add up.
        forge::Tree t = valid;
        const std::string text = refusal(c.make(t, saved));
        EXPECT_NE(std::string::npos, text.find(c.expected)) << c.name << ": '" << text << "'";
        // rfind with position 0 can match only at the very start, so this checks the prefix of the
        // message.
        EXPECT_EQ(0u, text.rfind("tree file ", 0)) << c.name;
    }
}

// Size and tree still fit, so only the photo checksum in the header can tell the two photos apart.
TEST_F(HostileTreeFile, DifferentPhotoOfTheSameSize) {
    std::vector<unsigned char> other = photo.rgb;
    other[other.size() / 2] ^= 1;  // one bit of one pixel
    EXPECT_NE(std::string::npos, refusal(saved, &other).find("another photo"));
}

// The 56 header bytes alone are enough to give the length of the whole file. One byte less, or the
// sides swapped, must throw instead of returning a length.
TEST_F(HostileTreeFile, HeaderCheckGivesTheLengthOrRefuses) {
    EXPECT_EQ(saved.size(), BptSegmenter::savedTreeBytes(saved.data(), 56, 10, 8));
    EXPECT_THROW(BptSegmenter::savedTreeBytes(saved.data(), 55, 10, 8), TreeFileError);
    EXPECT_THROW(BptSegmenter::savedTreeBytes(saved.data(), 56, 8, 10), TreeFileError);
}

}  // namespace
