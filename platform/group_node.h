#pragma once

// The node to group an item's nodes under when some of them come and go
// after the group is in the scene: a node that only holds others.
//
// Qt Quick's software renderer draws a node added to the scene with the
// place, clip and opacity it recorded for the node's parent, and it records
// them for every kind of node but the plain QSGNode. A node added later
// under a plain QSGNode is drawn as if it stood at the window's corner,
// unclipped: a glyph picture that arrives a frame late, a favourite's heart,
// a press's wave. An opacity node of 1 holds others as a plain one does, in
// both renderers, and has its state recorded.

#include <QSGOpacityNode>

namespace orbelin::platform {

class GroupNode : public QSGOpacityNode {
};

} // namespace orbelin::platform
