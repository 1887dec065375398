// A recording stand-in for the HTML canvas and its 2D context: enough of the
// drawing state (alpha, composite, transform, styles, save/restore stack) to
// check what the page asks for, and a log of every call in order.

'use strict';

const IDENTITY = Object.freeze([1, 0, 0, 1, 0, 0]);

function multiply(m, n) {
  const [a, b, c, d, e, f] = m;
  const [a2, b2, c2, d2, e2, f2] = n;
  return [
    a * a2 + c * b2,
    b * a2 + d * b2,
    a * c2 + c * d2,
    b * c2 + d * d2,
    a * e2 + c * f2 + e,
    b * e2 + d * f2 + f,
  ];
}

function freshDrawingState() {
  return {
    transform: [...IDENTITY],
    globalAlpha: 1,
    globalCompositeOperation: 'source-over',
    fillStyle: '#000000',
    strokeStyle: '#000000',
    lineWidth: 1,
    lineCap: 'butt',
    shadowColor: 'rgba(0, 0, 0, 0)',
    shadowBlur: 0,
    shadowOffsetX: 0,
    shadowOffsetY: 0,
  };
}

const STATE_KEYS = Object.keys(freshDrawingState()).filter((key) => key !== 'transform');

class FakeGradient {
  constructor(kind, args) {
    this.kind = kind;
    this.args = args;
    this.stops = [];
  }

  addColorStop(offset, color) {
    this.stops.push([offset, color]);
  }
}

// Methods that only record their arguments.
const RECORDED_METHODS = [
  'clearRect',
  'fillRect',
  'beginPath',
  'closePath',
  'rect',
  'clip',
  'moveTo',
  'lineTo',
  'quadraticCurveTo',
  'bezierCurveTo',
  'arc',
  'ellipse',
  'fill',
  'stroke',
  'drawImage',
];

class FakeContext2D {
  constructor(canvas, options) {
    this.canvas = canvas;
    this.options = options;
    this.calls = [];
    this.stack = [];
    this.current = freshDrawingState();
    for (const key of STATE_KEYS) {
      Object.defineProperty(this, key, {
        enumerable: true,
        get: () => this.current[key],
        set: (value) => {
          this.current[key] = value;
          this.calls.push({ op: 'set', key, value });
        },
      });
    }
  }

  record(op, args, extra) {
    this.calls.push({ op, args, ...this.snapshot(), ...extra });
  }

  snapshot() {
    return {
      alpha: this.current.globalAlpha,
      composite: this.current.globalCompositeOperation,
      transform: [...this.current.transform],
      fillStyle: this.current.fillStyle,
      depth: this.stack.length,
    };
  }

  resetDrawingState() {
    this.stack = [];
    this.current = freshDrawingState();
  }

  clearLog() {
    this.calls = [];
  }

  ops(name) {
    return this.calls.filter((call) => call.op === name);
  }

  save() {
    this.stack.push({ ...this.current, transform: [...this.current.transform] });
    this.record('save', []);
  }

  restore() {
    if (this.stack.length > 0) this.current = this.stack.pop();
    this.record('restore', []);
  }

  transformBy(matrix) {
    this.current.transform = multiply(this.current.transform, matrix);
  }

  translate(x, y) {
    this.transformBy([1, 0, 0, 1, x, y]);
    this.record('translate', [x, y]);
  }

  rotate(angle) {
    const cos = Math.cos(angle);
    const sin = Math.sin(angle);
    this.transformBy([cos, sin, -sin, cos, 0, 0]);
    this.record('rotate', [angle]);
  }

  scale(x, y) {
    this.transformBy([x, 0, 0, y, 0, 0]);
    this.record('scale', [x, y]);
  }

  setTransform(a, b, c, d, e, f) {
    this.current.transform = [a, b, c, d, e, f];
    this.record('setTransform', [a, b, c, d, e, f]);
  }

  createRadialGradient(...args) {
    const gradient = new FakeGradient('radial', args);
    this.record('createRadialGradient', args, { gradient });
    return gradient;
  }

  createLinearGradient(...args) {
    const gradient = new FakeGradient('linear', args);
    this.record('createLinearGradient', args, { gradient });
    return gradient;
  }
}

for (const name of RECORDED_METHODS) {
  FakeContext2D.prototype[name] = function recordCall(...args) {
    this.record(name, args);
  };
}

// A path object: records the calls that build it, for the fills that use it.
class FakePath2D {
  constructor() {
    this.calls = [];
  }
}
for (const name of ['moveTo', 'lineTo', 'quadraticCurveTo', 'bezierCurveTo', 'arc', 'ellipse', 'rect', 'closePath']) {
  FakePath2D.prototype[name] = function recordPathCall(...args) {
    this.calls.push({ op: name, args });
  };
}

class FakeCanvas {
  constructor(id = '') {
    this.id = id;
    this.style = {};
    this.context = null;
    this.pixelWidth = 300;
    this.pixelHeight = 150;
    this.sizeChanges = 0;
  }

  // Setting either size clears the canvas and resets its drawing state.
  get width() {
    return this.pixelWidth;
  }

  set width(value) {
    this.pixelWidth = value;
    this.sizeChanges += 1;
    if (this.context) this.context.resetDrawingState();
  }

  get height() {
    return this.pixelHeight;
  }

  set height(value) {
    this.pixelHeight = value;
    this.sizeChanges += 1;
    if (this.context) this.context.resetDrawingState();
  }

  getContext(type, options) {
    if (type !== '2d') return null;
    if (!this.context) this.context = new FakeContext2D(this, options);
    return this.context;
  }
}

module.exports = { FakeCanvas, FakeContext2D, FakeGradient, FakePath2D, IDENTITY };
