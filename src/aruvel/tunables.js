// The page's tuning numbers.

'use strict';
