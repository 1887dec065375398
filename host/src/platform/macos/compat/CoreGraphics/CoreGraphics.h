// CoreGraphics' geometry types. On 64-bit macOS NSRect, NSPoint and NSSize
// are these same structures, so AppKit code may use either name.
#pragma once

typedef NSRect CGRect;
typedef NSPoint CGPoint;
typedef NSSize CGSize;
